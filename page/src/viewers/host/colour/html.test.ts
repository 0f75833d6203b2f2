import { describe, expect, it } from "vitest";
import { lineHtml, plainHtml, sourceHtml, splitLines, tokensHtml } from "./html";

describe("line markup", () => {
  it.each([
    ["a\r\nb\n", ["a", "b"]],
    ["\n", [""]],
    ["", [""]],
    ["a\rb", ["a\rb"]],
    ["a\n\n", ["a", ""]],
  ])("splitLines(%j)", (text, expected) => {
    expect(splitLines(text)).toEqual(expected);
  });

  it.each([
    [{ content: "<&>" }, "&lt;&amp;&gt;"],
    [{ content: "x", color: "#abc" }, '<span style="color:#abc;">x</span>'],
    [{ content: "x", color: "#12345678" }, '<span style="color:#12345678;">x</span>'],
    [{ content: "x", color: "red;x" }, "x"],
    [{ content: "x", color: "#123456789" }, "x"],
    [{ content: "x", color: "url(x)" }, "x"],
    [{ content: "x", fontStyle: 1 }, '<span style="font-style:italic;">x</span>'],
    [{ content: "x", fontStyle: 2 }, '<span style="font-weight:600;">x</span>'],
    [{ content: "x", fontStyle: 4 }, '<span style="text-decoration:underline;">x</span>'],
    [{ content: "x", fontStyle: 8 }, '<span style="text-decoration: line-through;">x</span>'],
    [{ content: "x", fontStyle: 12 }, '<span style="text-decoration:underline line-through;">x</span>'],
    [
      { content: "<b>", color: "#fff", fontStyle: 3 },
      '<span style="color:#fff;font-style:italic;font-weight:600;">&lt;b&gt;</span>',
    ],
  ])("token %j", (token, expected) => {
    expect(tokensHtml([token])).toBe(expected);
  });

  it("numbers plain lines from the start of the range and escapes them", () => {
    expect(plainHtml(["a", "<b>", "c"], 1, 3)).toBe(lineHtml(2, "&lt;b&gt;") + lineHtml(3, "c"));
    expect(lineHtml(7, "x")).toBe('<div class="code-line" data-n="7"><span class="code-src">x</span></div>');
  });

  it("marks a row that goes on with a cut line, without a number", () => {
    expect(plainHtml(["ab", "cd", "e"], 0, 3, Int32Array.from([1, 0, 2]))).toBe(
      lineHtml(1, "ab") + '<div class="code-line code-cont"><span class="code-src">cd</span></div>' + lineHtml(2, "e"),
    );
  });
});

describe("bidirectional controls in source", () => {
  const mark = (c: string, point: string) => `<span class="code-bidi" data-cp="${point}">${c}</span>`;
  it.each([
    ["an override in a string", 'x = "\u202Egnp.exe"', `x = "${mark("\u202E", "U+202E")}gnp.exe"`],
    [
      "every embedding, override and isolate",
      "\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
      ["202A", "202B", "202C", "202D", "2066", "2067", "2068", "2069"]
        .map((p) => mark(String.fromCharCode(parseInt(p, 16)), `U+${p}`))
        .join(""),
    ],
    [
      "the marks",
      "a\u200Eb\u200Fc\u061Cd",
      `a${mark("\u200E", "U+200E")}b${mark("\u200F", "U+200F")}c${mark("\u061C", "U+061C")}d`,
    ],
    ["escaped text beside them", "<\u202E>", `&lt;${mark("\u202E", "U+202E")}&gt;`],
    ["right-to-left letters stay as they are", "\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"],
  ])("%s", (_, text, expected) => {
    expect(sourceHtml(text)).toBe(expected);
  });

  it("shows them in plain and in coloured lines alike", () => {
    expect(plainHtml(["a\u202Eb"], 0, 1)).toContain(mark("\u202E", "U+202E"));
    expect(tokensHtml([{ content: "a\u2067b", color: "#123" }])).toBe(
      `<span style="color:#123;">a${mark("\u2067", "U+2067")}b</span>`,
    );
  });
});
