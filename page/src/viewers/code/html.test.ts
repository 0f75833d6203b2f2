import { describe, expect, it } from "vitest";
import { lineHtml, plainHtml, splitLines, tokensHtml } from "./html";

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
    [{ content: "<b>", color: "#fff", fontStyle: 3 }, '<span style="color:#fff;font-style:italic;font-weight:600;">&lt;b&gt;</span>'],
  ])("token %j", (token, expected) => {
    expect(tokensHtml([token])).toBe(expected);
  });

  it("numbers plain lines from the start of the range and escapes them", () => {
    expect(plainHtml(["a", "<b>", "c"], 1, 3)).toBe(lineHtml(2, "&lt;b&gt;") + lineHtml(3, "c"));
    expect(lineHtml(7, "x")).toBe('<div class="code-line" data-n="7"><span class="code-src">x</span></div>');
  });
});
