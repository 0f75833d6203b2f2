import { describe, expect, it } from "vitest";
import { cleanSlideHtml, htmlPlainText, slideTurn, turnSlideItem } from "./deck";

const serialise = (f: DocumentFragment) => {
  const div = document.createElement("div");
  div.append(f);
  return div.innerHTML;
};

describe("turnSlideItem", () => {
  it.each([
    [0, false, false, ""],
    [30, true, false, "rotate(30deg) scaleX(-1)"],
    [0, false, true, "scaleY(-1)"],
    [-90, true, true, "rotate(-90deg) scaleX(-1) scaleY(-1)"],
  ])("(%s, %s, %s) → %j", (rotation, h, v, transform) => {
    expect(slideTurn(rotation, h, v)).toBe(transform);
    const el = document.createElement("div");
    turnSlideItem(el, rotation, h, v);
    expect(el.style.transform).toBe(transform);
  });
});

describe("htmlPlainText", () => {
  it.each([
    ["<p>Annual report</p><p>2024</p>", "Annual report 2024"],
    ["a<br>b", "a b"],
    ["a&nbsp;&nbsp; b", "a b"],
    ['<p style="text-align:left;"></p>', ""],
  ])("%j → %j", (html, text) => {
    expect(htmlPlainText(html)).toBe(text);
  });
});

describe("cleanSlideHtml", () => {
  it.each([
    "style",
    "iframe",
    "frame",
    "object",
    "embed",
    "form",
    "input",
    "button",
    "textarea",
    "select",
    "link",
    "meta",
    "base",
  ])("removes <%s>", (tag) => {
    const html = serialise(cleanSlideHtml(`<p>a</p><${tag}></${tag}>`));
    expect(html).not.toContain(`<${tag}`);
    expect(html).toContain("<p>a</p>");
  });

  it("holds remote references and keeps what the program holds", () => {
    const html = serialise(
      cleanSlideHtml(
        [
          '<img src="https://127.0.0.1:8443/p.png" alt="x">',
          '<span style="font-family:X;background-image:url(https://127.0.0.1:8443/b.png)">t</span>',
          '<img src="data:image/png;base64,AAAA" alt="">',
          '<a href="https://example.org/" target="_blank">l</a>',
          '<svg><image href="https://127.0.0.1:8443/s.png"></image></svg>',
          '<map><area href="https://example.org/a"></map>',
        ].join(""),
      ),
    );
    expect(html).not.toMatch(/127\.0\.0\.1/);
    expect(html).toContain('<span class="held-picture">x</span>');
    expect(html).toMatch(/font-family: X/);
    expect(html).toContain('src="data:image/png;base64,AAAA"');
    expect(html).not.toContain("target");
    expect(html).toContain('<area href="https://example.org/a">');
  });
});
