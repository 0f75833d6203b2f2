import { describe, expect, it } from "vitest";
import { cleanHtml, restrictReferences } from "./sanitize";
import { cssUrls, isLocalReference, srcsetUrls } from "./urlPolicy";

const local = "asset://localhost/%2Fhome%2Fann%2Fa.png";
const png = "data:image/png;base64,iVBORw0KGgo=";

describe("isLocalReference", () => {
  it.each([
    [local, true],
    [png, true],
    ["blob:kelvara://localhost/5d1c", true],
    [" \tASSET://localhost/x", true],
    ["https://example.org/a.png", false],
    ["https:\\\\example.org\\a.png", false],
    ["//example.org/a.png", false],
    ["asset://localhost@evil.example/a.png", false],
    ["asset://evil.example/a.png", false],
    ["a.png", false],
    ["java\nscript:alert(1)", false],
  ])("%j → %s", (url, kept) => {
    expect(isLocalReference(url)).toBe(kept);
  });
});

describe("reference parsing", () => {
  it("reads every srcset candidate, data addresses with commas included", () => {
    expect(srcsetUrls(`${png} 1x, https://e.org/b.png 2x,c.png`)).toEqual([png, "https://e.org/b.png", "c.png"]);
    expect(srcsetUrls("a.png 100w,b.png")).toEqual(["a.png", "b.png"]);
  });

  it("finds CSS addresses behind escapes, quotes and image-set", () => {
    expect(cssUrls(String.raw`background:u\72l(ht\74ps://e.org/x)`)).toEqual(["https://e.org/x"]);
    expect(cssUrls(`background: URL( "https://e.org/y" )`)).toEqual(["https://e.org/y"]);
    expect(cssUrls(`background-image: -webkit-image-set("https://e.org/z" 1x)`)).toEqual(["https://e.org/z"]);
    expect(cssUrls(`@import 'https://e.org/s.css';`)).toEqual(["https://e.org/s.css"]);
    expect(cssUrls(`font-family: "Inter"; color: red`)).toEqual([]);
  });
});

/** Cleans with the defaults and reads the result back as a tree. */
function clean(html: string): HTMLElement {
  const box = document.createElement("div");
  box.append(cleanHtml(html));
  return box;
}

describe("cleanHtml keeps only local references", () => {
  it.each([
    ["remote picture", `<img src="https://127.0.0.1:8443/b.png" alt="b">`],
    ["backslashed host", `<img src="https:\\\\127.0.0.1:8443\\b.png" alt="b">`],
    ["network path", `<img src="//127.0.0.1:8443/b.png" alt="b">`],
    ["relative picture", `<img src="b.png" alt="b">`],
    ["remote srcset beside a local src", `<img src="${png}" srcset="https://127.0.0.1:8443/b.png 2x" alt="b">`],
    ["video poster", `<video poster="https://127.0.0.1:8443/p.png"></video>`],
    ["picture source", `<picture><source srcset="https://127.0.0.1:8443/b.webp"><img src="${png}"></picture>`],
    ["table background", `<table background="https://127.0.0.1:8443/t.png"><tr><td>x</td></tr></table>`],
    ["SVG image", `<svg><image href="https://127.0.0.1:8443/s.png"/></svg>`],
    ["SVG image via xlink", `<svg><image xlink:href="https://127.0.0.1:8443/s.png"/></svg>`],
    ["SVG use", `<svg><use href="https://127.0.0.1:8443/s.svg#a"/></svg>`],
    ["SVG paint", `<svg><rect fill="url(https://127.0.0.1:8443/s.svg#g)"/></svg>`],
    ["style attribute", `<p style="background:url(https://127.0.0.1:8443/s.png)">x</p>`],
    ["style attribute, escaped", `<p style="background:u\\72l(ht\\74ps://127.0.0.1:8443/s.png)">x</p>`],
    ["style attribute, image-set", `<p style="background-image:image-set('https://127.0.0.1:8443/s.png' 1x)">x</p>`],
    ["style element", `<p>x</p><style>p{color:red;background:url("https://127.0.0.1:8443/s.png")}</style>`],
    [
      "style element, escaped",
      `<p>x</p><style>@media screen{p{background:u\\72l(https://127.0.0.1:8443/s.png)}}</style>`,
    ],
    ["style element import", `<p>x</p><style>@import "https://127.0.0.1:8443/s.css";</style>`],
  ])("%s", (_, html) => {
    expect(clean(html).innerHTML).not.toMatch(/127\.0\.0\.1|b\.png/);
    // The filter alone, on what DOMPurify would have let through.
    const raw = new DOMParser().parseFromString(html, "text/html").body;
    restrictReferences(raw);
    expect(raw.innerHTML).not.toMatch(/127\.0\.0\.1|b\.png/);
  });

  it("keeps local and inline pictures, fragment references and harmless style", () => {
    const box = clean(
      `<img src="${png}" alt="i">` +
        `<svg><defs><linearGradient id="g"/></defs><rect fill="url(#g)"/></svg>` +
        `<p style="color: red">x</p><a href="https://example.org">w</a>`,
    );
    expect(box.querySelector("img")?.getAttribute("src")).toBe(png);
    expect(box.querySelector("rect")?.getAttribute("fill")).toBe("url(#g)");
    expect(box.querySelector("p")?.getAttribute("style")).toContain("red");
    expect(box.querySelector("a")?.getAttribute("href")).toBe("https://example.org");
  });

  it("shows a held picture as its alt text, and drops one without", () => {
    const box = clean(
      `<p><img src="https://e.org/a.png" alt="A chart"> <img src="https://e.org/b.png">` +
        ` <img srcset="https://e.org/c.png 2x" alt="A set"></p>`,
    );
    expect(box.querySelectorAll("img")).toHaveLength(0);
    expect([...box.querySelectorAll(".held-picture")].map((e) => e.textContent)).toEqual(["A chart", "A set"]);
  });

  it("keeps the harmless rest of a style element", () => {
    const box = clean(`<p>x</p><style>p{color:red}</style>`);
    expect(box.querySelector("style")?.textContent).toContain("red");
  });
});

describe("cleanHtml outside the program", () => {
  it("keeps page-relative pictures and still holds everything that names a host", () => {
    const box = document.createElement("div");
    box.append(
      cleanHtml(
        `<img src="img/a.png" alt="a"><img src="https:\\\\e.org\\b.png" alt="b">` +
          `<img src="//e.org/c.png" alt="c"><img src="/\\e.org/d.png" alt="d">`,
        { keepRelative: true },
      ),
    );
    expect([...box.querySelectorAll("img")].map((img) => img.getAttribute("src"))).toEqual(["img/a.png"]);
    expect(box.querySelectorAll(".held-picture")).toHaveLength(3);
  });
});

describe("SVG addresses are checked first", () => {
  const bomb = "data:image/svg+xml;base64,PHN2Zy8+";
  it.each([bomb, "DATA:image/SVG+xml,%3Csvg/%3E", " data:image/svg+xml;utf8,<svg/>"])(
    "%s is not a local reference",
    (url) => {
      expect(isLocalReference(url)).toBe(false);
    },
  );

  it("holds SVG pictures for the SVG door, drops SVG in CSS, and refuses a document's own held address", () => {
    const root = cleanHtml(
      `<img src="${bomb}" alt="a"><img src="data:image/png;base64,AAAA" alt="b">` +
        `<svg><image href="${bomb}"/></svg><p style="background: url(${bomb})">t</p>` +
        `<img data-svg-src="https://example.invalid/a.svg" alt="c">`,
    );
    const [a, b, c] = root.querySelectorAll("img");
    expect([a.hasAttribute("src"), a.getAttribute("data-svg-src")]).toEqual([false, bomb]);
    expect(b.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    const image = root.querySelector("image")!;
    expect([image.hasAttribute("href"), image.getAttribute("data-svg-src")]).toEqual([false, bomb]);
    expect(root.querySelector("p")!.getAttribute("style") ?? "").not.toContain("svg");
    expect(c?.hasAttribute("data-svg-src") ?? false).toBe(false);
  });
});
