import { describe, expect, it } from "vitest";
import { pagedLinkAction } from "./links";
import { wordText } from "./wordText";
import { hoistFontFaces, keptFontFaceRules } from "./fonts";

describe("wordText", () => {
  it.each([
    ["<p>a b</p><p>c</p>", 3],
    ["<p><span>Hel</span><span>lo</span></p>", 1],
    ["<style>p{x:y}</style><p>a</p>", 1],
    ["a<br>b", 2],
    ["<table><tr><td>one</td><td>two</td></tr></table>", 2],
    ["<div>words</div><div>Third</div>", 2],
  ])("%s", (markup, words) => {
    const root = document.createElement("div");
    root.innerHTML = markup;
    expect(wordText(root).split(/\s+/).filter(Boolean)).toHaveLength(words);
  });
});

describe("pagedLinkAction", () => {
  it.each([
    ["#%C3%BCbersicht", { kind: "scroll", id: "übersicht" }],
    ["#%E0%A4", { kind: "scroll", id: "%E0%A4" }],
    ["HTTPS://x", { kind: "open-url", url: "HTTPS://x" }],
    ["mailto:a@b", { kind: "open-url", url: "mailto:a@b" }],
    ["file:///home/a/b%20c.odt", { kind: "open-path", path: "/home/a/b c.odt" }],
    ["file://[", { kind: "none" }],
    ["file://elsewhere/x.odt", { kind: "none" }],
    ["other.docx", { kind: "open-path", path: "/docs/other.docx" }],
    [".ssh/id_rsa", { kind: "none" }],
    ["../.config/x.docx", { kind: "none" }],
    ["file:///home/a/.hidden/b.odt", { kind: "none" }],
    ["./.env", { kind: "none" }],
    ["../a/./b.docx", { kind: "open-path", path: "/a/b.docx" }],
    ["//host/x", { kind: "none" }],
    ["javascript:x", { kind: "none" }],
    ["", { kind: "none" }],
  ])("%s", (href, action) => {
    expect(pagedLinkAction(href, "/docs")).toEqual(action);
  });
});

describe("font faces", () => {
  // The test DOM's CSSOM drops src, so the filter is given rules as the engine parses them.
  class CSSFontFaceRule {
    constructor(
      readonly family: string,
      readonly src: string,
    ) {}
    get style() {
      return { getPropertyValue: (name: string) => (name === "font-family" ? this.family : this.src) };
    }
    get cssText() {
      return `@font-face { font-family: ${this.family}; src: ${this.src}; }`;
    }
  }
  const face = (family: string, src: string) => new CSSFontFaceRule(family, src) as unknown as CSSRule;
  const other = { cssText: "body { display: none; }" } as unknown as CSSRule;

  it.each([
    [
      "an embedded family with inline sources",
      [face('"Zed Embedded"', "url(data:font/ttf;base64,AA)")],
      /Zed Embedded/,
    ],
    ["a blob source", [face("Y", 'url("blob:kelvara/1") format("truetype")')], /font-family: Y/],
    ["the program's family, in any case", [face("INTER", "url(data:font/ttf;base64,AA)")], null],
    ["a remote source beside an inline one", [face("Zed", "url(https://127.0.0.1:8443/f.woff), url(data:,)")], null],
    ["no source", [face("Zed", "")], null],
    ["another rule", [other], null],
  ])("%s", (_, rules, kept) => {
    const out = keptFontFaceRules(rules, new Set(["inter"])).join("\n");
    if (kept) expect(out).toMatch(kept);
    else expect(out).toBe("");
  });

  it("takes the font style elements out of the document and leaves the rest", () => {
    const root = document.createElement("div");
    const fonts = document.createElement("style");
    fonts.textContent = "@font-face{font-family:X;src:url(data:font/ttf;base64,AA)}";
    const rules = document.createElement("style");
    rules.textContent = "p { color: red }";
    root.append(fonts, rules, document.createElement("p"));
    hoistFontFaces(root, new Set());
    expect([...root.querySelectorAll("style")]).toEqual([rules]);
    expect(root.querySelector("p")).not.toBeNull();
  });
});
