import { describe, expect, it } from "vitest";
import { declarationAllowed, shadowBounded } from "./documentStyle";
import { cleanHtml } from "./sanitize";

const web = "https://127.0.0.1:8443";

describe("declarationAllowed", () => {
  // Each as the engine lists it: a longhand (or custom property) and its value.
  it.each([
    ["--u", `'${web}/a.png'`],
    ["--u", `url(${web}/a.png)`],
    ["background-image", "image-set(var(--u) 1x)"],
    ["background-image", "-webkit-image-set(var(--u) 1x)"],
    ["background-image", "image-set(var(--u, 'x.png') 1x)"],
    ["background-image", String.raw`image-set(v\61r(--u) 1x)`],
    ["list-style-image", "image-set(var(--u) type('image/png'))"],
    ["border-image-source", "image-set(var(--u) 1x)"],
    ["background-image", `image-set("${web}/a.png" 1x)`],
    ["background-image", `-webkit-image-set('${web}/a.png' 2x)`],
    ["background-image", `cross-fade(url(${web}/a.png), url(${web}/b.png), 50%)`],
    ["background-image", `image-set("//127.0.0.1:8443/a.png" 1x)`],
    ["content", "attr(data-u url)"],
    ["color", "var(--accent)"],
    ["width", "attr(data-w px)"],
    ["font-family", `"${web}/font"`],
    ["cursor", `url(${web}/c.cur), auto`],
    ["mask-image", `url(${web}/m.png)`],
    ["-webkit-mask-image", `url(${web}/m.png)`],
    ["filter", "blur(400px)"],
    ["backdrop-filter", "blur(40px)"],
    ["transform", "scale(500)"],
    ["zoom", "40"],
    ["opacity", "0.5"],
    ["will-change", "transform"],
    ["animation", "spin 1s infinite"],
    ["position", "fixed"],
    ["position", "sticky"],
    ["box-shadow", "0 0 600px 300px rgba(0, 0, 0, 0.5)"],
    ["box-shadow", "rgb(0, 0, 0) 0px 0px 33px 0px"],
    ["box-shadow", "0 0 3em red"],
    ["box-shadow", "0 0 calc(1px * 9999) red"],
    ["box-shadow", Array(5).fill("0 0 2px red").join(", ")],
    ["text-shadow", "0 0 100vw red"],
    ["font-size", "10000px"],
    ["font-size", "calc(999em)"],
    ["font", "400px serif"],
  ])("%s: %s is dropped", (name, value) => {
    expect(declarationAllowed(name, value)).toBe(false);
  });

  it.each([
    ["color", "rgb(200, 10, 10)"],
    ["background-color", "#fafafa"],
    ["background-image", "linear-gradient(red, blue)"],
    ["background-image", 'url("data:image/png;base64,iVBORw0KGgo=")'],
    ["font-family", '"Noto Serif", serif'],
    ["font-size", "1.25em"],
    ["margin-top", "1px"],
    ["border-top-left-radius", "4px"],
    ["text-decoration-line", "underline"],
    ["position", "relative"],
    ["box-shadow", "rgba(0, 0, 0, 0.2) 0px 1px 4px 0px"],
    ["box-shadow", "0 2px 8px #00000033, inset 0 0 1px red"],
    ["text-shadow", "1px 1px 2px black"],
    ["box-shadow", "none"],
  ])("%s: %s is kept", (name, value) => {
    expect(declarationAllowed(name, value)).toBe(true);
  });

  it("bounds shadows by count and by every length", () => {
    expect(shadowBounded("0 0 32px 32px red")).toBe(true);
    expect(shadowBounded("0 0 32.5px red")).toBe(false);
    expect(shadowBounded("-40px 0 0 red")).toBe(false);
  });
});

/** Cleans with the defaults and reads the result back as a tree. */
function clean(html: string): HTMLElement {
  const box = document.createElement("div");
  box.append(cleanHtml(html));
  return box;
}

describe("cleanHtml on document styles", () => {
  it.each([
    [
      "inherited into image-set",
      `<div style="--u:'${web}/a.png'"><p style="background-image:image-set(var(--u) 1x)">x</p></div>`,
    ],
    [
      "inherited into -webkit-image-set",
      `<div style="--u:'${web}/a.png'"><p style="background-image:-webkit-image-set(var(--u) 1x)">x</p></div>`,
    ],
    ["set and used in one place", `<p style="--u:url(${web}/a.png);background:var(--u)">x</p>`],
    ["an important custom property", `<p style="--u:'${web}/a.png' !important">x</p>`],
    ["a string in image-set", `<p style="background-image:image-set('${web}/a.png' 1x)">x</p>`],
    ["a style element", `<p>x</p><style>:root{--u:'${web}/a.png'} p{background-image:image-set(var(--u) 1x)}</style>`],
    [
      "a style element's @font-face",
      `<p>x</p><style>@font-face{font-family:f;src:url(${web}/f.woff)} p{font-family:f}</style>`,
    ],
    [
      "a style element's @property",
      `<p>x</p><style>@property --u{syntax:'<url>';inherits:true;initial-value:url(${web}/a.png)}</style>`,
    ],
  ])("%s", (_, html) => {
    const out = clean(html).innerHTML;
    expect(out).not.toContain("127.0.0.1");
    expect(out).not.toMatch(/--u|var\(/);
  });

  it("keeps plain text and box styles, and drops the rest of the declarations", () => {
    const p = clean(`<p style="color: red; margin: 2px; opacity: 0.2; box-shadow: 0 0 900px red">x</p>`).querySelector(
      "p",
    )!;
    expect(p.style.color).toBe("red");
    expect(p.style.marginTop).toBe("2px");
    expect(p.style.opacity).toBe("");
    expect(p.style.boxShadow).toBe("");
  });

  it("leaves no style attribute when nothing is kept", () => {
    expect(clean(`<p style="--a: 1; filter: blur(9px)">x</p>`).querySelector("p")!.hasAttribute("style")).toBe(false);
  });
});
