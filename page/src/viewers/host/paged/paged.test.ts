import { describe, expect, it } from "vitest";
import { pagedLinkAction } from "./links";
import { wordText } from "./wordText";
import { hoistFontFaces } from "./fonts";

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

describe("hoistFontFaces", () => {
  // The test DOM's CSSOM drops src; what reaches the page is checked in the
  // engine. Here: what must never reach it.
  it.each([
    ["@font-face{font-family:'Inter';src:url(data:font/ttf;base64,AA)}"],
    ["@font-face{font-family:INTER;src:url(data:font/ttf;base64,AA)}"],
    ["@font-face{font-family:X;}body{display:none}@font-face{font-family:Y;src:url(data:font/ttf;base64,AA)}"],
    ["@font-face{font-family:Zed;src:url(https://127.0.0.1:8443/f.woff), url(data:font/ttf;base64,AA)}"],
  ])("keeps no page family, remote source or other rule: %s", (text) => {
    const root = document.createElement("div");
    const style = document.createElement("style");
    style.textContent = text;
    root.append(style, document.createElement("p"));
    const hoisted = hoistFontFaces(root, new Set(["inter"]));
    expect(hoisted).not.toMatch(/inter|body|https/i);
    expect(root.querySelector("style")).toBeNull();
    expect(root.querySelector("p")).not.toBeNull();
  });
});
