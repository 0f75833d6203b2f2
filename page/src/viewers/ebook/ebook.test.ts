import { declareSize } from "../../testing/declaredSize";
import { zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { flattenToc } from "./outline";
import { relativeFontSizes } from "./fontSizes";
import { sanitizeBookSection } from "./sanitize";
import { readAs, sectionReadAs } from "./sectionType";
import { bookZipLoader } from "./zipLoader";
import { readFraction } from "./readFraction";
import { SectionProgress } from "foliate-js/progress.js";

const XHTML = "application/xhtml+xml";
const xhtml = (body: string, head = "<head><title>t</title></head>") =>
  `<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:xlink="http://www.w3.org/1999/xlink">${head}<body>${body}</body></html>`;

function cleaned(text: string, type = XHTML) {
  const out = sanitizeBookSection(text, type);
  const doc = new DOMParser().parseFromString(out.text, out.type as DOMParserSupportedType);
  return { ...out, doc };
}

const CSP =
  "default-src 'none'; script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; img-src blob: data:; media-src blob: data:; font-src blob: data:; style-src blob: data: 'unsafe-inline'";

describe("sanitizeBookSection", () => {
  it("removes what runs or loads pages", () => {
    const { doc } = cleaned(
      xhtml(
        '<script>x()</script><iframe srcdoc="x"/><embed src="x"/><base href="https://x/"/><noscript>n</noscript><meta http-equiv="refresh" content="0;url=https://127.0.0.1:8443/r"/><object data="x"><p>fallback</p></object>',
      ),
    );
    expect(doc.querySelector("script, iframe, embed, base, noscript, meta[http-equiv=refresh], object")).toBeNull();
    expect(doc.querySelector("p")?.textContent).toBe("fallback");
  });

  it("drops handlers and script addresses, keeps web links", () => {
    const urls = ["javascript:x", " JavaScript:x", "java\tscript:x", "\x01javascript:x", "vbscript:x"];
    const body =
      '<p onload="x" ONCLICK="x" onerror="x">p</p><svg xmlns="http://www.w3.org/2000/svg" onload="x"><a href="#"><set attributeName="href" to="javascript:x"/></a></svg>' +
      urls
        .map(
          (u) =>
            `<a href="${u}">a</a><img src="${u}" alt="i"/><form action="${u}"><button formaction="${u}">b</button></form><video poster="${u}"/><svg xmlns="http://www.w3.org/2000/svg"><a xlink:href="${u}"/></svg>`,
        )
        .join("") +
      '<a id="web" href="https://example.org/">w</a>';
    // XML has no place for a C0 control, so that case is an HTML section.
    const sections = [
      cleaned(xhtml(body.replace(/\t/g, "&#9;").replace(/\x01/g, ""))),
      cleaned(`<html><body>${body}</body></html>`, "text/html"),
    ];
    for (const { doc, type } of sections) {
      for (const el of doc.querySelectorAll("*")) {
        for (const attr of el.attributes) {
          expect(attr.name.toLowerCase().startsWith("on"), type).toBe(false);
          expect(attr.value.replace(/[\s\x00-\x20]/g, ""), type).not.toMatch(/script:/i);
        }
      }
      expect(doc.querySelector("set")).toBeNull();
      expect(doc.getElementById("web")?.getAttribute("href")).toBe("https://example.org/");
    }
  });

  it("removes XSL processing instructions, keeps CSS ones", () => {
    const text = `<?xml-stylesheet type="text/xsl" href="x.xsl"?><?xml-stylesheet type="text/css" href="blob:x"?>${xhtml("<p>x</p>").replace('<?xml version="1.0"?>', "")}`;
    const { text: out } = cleaned(text);
    expect(out).not.toMatch(/xsl/);
    expect(out).toMatch(/<\?xml-stylesheet type="text\/css"/);
  });

  it("adds the policy first in a head it makes when there is none", () => {
    const { doc, type } = cleaned(xhtml("<p>x</p>", ""));
    expect(type).toBe(XHTML);
    const head = doc.documentElement.firstElementChild!;
    expect(head.localName).toBe("head");
    expect(head.namespaceURI).toBe("http://www.w3.org/1999/xhtml");
    const meta = head.firstElementChild!;
    expect(meta.getAttribute("http-equiv")).toBe("Content-Security-Policy");
    expect(meta.getAttribute("content")).toBe(CSP);
  });

  it("reads broken XHTML as HTML", () => {
    const out = sanitizeBookSection(xhtml("<p>a<br>b</p>"), XHTML);
    expect(out.type).toBe("text/html");
    expect(out.text.startsWith("<!DOCTYPE html>\n")).toBe(true);
  });

  it("holds remote pictures in SVG sections, keeps book ones", () => {
    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><image id="r" href="https://127.0.0.1:8443/s.png"/><image id="b" xlink:href="blob:kelvara://localhost/1"/></svg>';
    const { doc, type, text } = cleaned(svg, "image/svg+xml");
    expect(type).toBe("image/svg+xml");
    expect(doc.getElementById("r")?.hasAttribute("href")).toBe(false);
    expect(doc.getElementById("b")?.getAttributeNS("http://www.w3.org/1999/xlink", "href")).toMatch(/^blob:/);
    expect(text).not.toMatch(/Content-Security-Policy/);
  });
});

describe("flattenToc", () => {
  it.each([
    [[], []],
    [
      [{ label: " One ", href: "a.xhtml", id: 0, subitems: [{ label: "", href: "a.xhtml#b", id: 1 }] }],
      [
        { title: "One", depth: 0, target: { href: "a.xhtml", id: 0 } },
        { title: "Untitled", depth: 1, target: { href: "a.xhtml#b", id: 1 } },
      ],
    ],
    [
      [{ label: "Part", subitems: [{ label: "C", href: "c.xhtml", id: 3 }] }],
      [{ title: "C", depth: 1, target: { href: "c.xhtml", id: 3 } }],
    ],
  ])("%#", (toc, outline) => {
    expect(flattenToc(toc)).toEqual(outline);
  });
});

describe("bookZipLoader", () => {
  it("lists without inflating and reads members on demand", () => {
    const zip = zipSync({ "a.txt": new TextEncoder().encode("héllo"), "b.bin": new Uint8Array(64) });
    const loader = bookZipLoader(zip);
    expect(loader.getSize("b.bin")).toBe(64);
    expect(loader.loadText("a.txt")).toBe("héllo");
    expect(loader.loadText("none")).toBeNull();
    expect(loader.loadBlob("none")).toBeNull();
    expect(loader.getSize("none")).toBe(0);
    expect(() => bookZipLoader(zip, 32)).toThrow(/unpacks to more than/);
  });

  it("lists a zip whose member data is garbage, and cuts a member to its declared size", () => {
    const zip = zipSync({ "m.txt": new Uint8Array(1024 * 1024).fill(65) }, { level: 9 });
    declareSize(zip, 10, { local: true });
    expect(bookZipLoader(zip).loadText("m.txt")).toBe("AAAAAAAAAA");
    const garbage = zipSync({ "g.bin": new Uint8Array(100).fill(7) }, { level: 0 });
    new DataView(garbage.buffer).setUint16(8, 8, true); // says deflated, holds junk
    expect(bookZipLoader(garbage).getSize("g.bin")).toBe(100);
  });
});

describe("readFraction", () => {
  // Two linear sections of equal size and one left out of the reading order.
  const progress = new SectionProgress(
    [
      { linear: "yes", size: 1000 },
      { linear: "no", size: 500 },
      { linear: "yes", size: 1000 },
    ],
    1500,
    1600,
  );
  it.each([
    ["a page fraction of NaN while laying out", 0, NaN, 0, null],
    ["the start of the book", 0, 0, 0, 0],
    ["half-way into the first section", 0, 0.5, 0, 0.25],
    ["the last section's start", 2, 0, 0, 0.5],
    ["fixed-layout pages report no fraction", 2, undefined, undefined, 0.5],
    ["a size that is not a number counts as none", 0, 0.5, NaN, 0.25],
  ])("%s", (_what, index, fraction, size, expected) => {
    expect(readFraction(progress, index, fraction, size)).toBe(expected);
  });
  it("answers 0, not NaN, for a book whose sections have no size", () => {
    expect(readFraction(new SectionProgress([{ linear: "yes", size: 0 }], 1500, 1600), 0, 0.3, 0)).toBe(0);
  });
});

describe("what a book's file is read as", () => {
  it.each([
    ["application/xhtml+xml", "application/xhtml+xml"],
    ["APPLICATION/XHTML+XML", "application/xhtml+xml"],
    ["application/xml", "application/xhtml+xml"],
    ["text/xml", "application/xhtml+xml"],
    ["text/html", "text/html"],
    ["text/html; charset=utf-8", "text/html"],
    [" Text/HTML ;charset=x", "text/html"],
    ["image/svg+xml; charset=utf-8", "image/svg+xml"],
    ["text/css;charset=utf-8", "text/css"],
    ["image/png", null],
    ["", null],
  ])("%j by readAs is %j", (type, kind) => {
    expect(readAs(type)).toBe(kind);
  });

  it.each([
    ["text/html; charset=utf-8", "text/html"],
    ["TEXT/XML", "application/xhtml+xml"],
    ["", "text/html"],
    ["application/octet-stream", "text/html"],
    ["text/plain", null],
    ["image/jpeg", null],
    ["text/css", null],
  ])("a spine section of %j is read as %j", (type, kind) => {
    expect(sectionReadAs(type)).toBe(kind);
  });
});

describe("relativeFontSizes", () => {
  it.each([
    ["body { margin: 5%; font-size: medium; }", "body { margin: 5%; font-size: 1rem; }"],
    ["p{font-size:12pt}", "p{font-size:1rem}"],
    ["p { font-size: 24px !important }", "p { font-size: 1.5rem !important }"],
    ["small { FONT-SIZE: small }", "small { FONT-SIZE: 0.8125rem }"],
    ["h1 { font-size: 2em } h2 { font-size: 120% }", "h1 { font-size: 2em } h2 { font-size: 120% }"],
    ["p { font-size: larger; font-size: calc(1px + 1em) }", "p { font-size: larger; font-size: calc(1px + 1em) }"],
  ])("%j", (css, out) => {
    expect(relativeFontSizes(css)).toBe(out);
  });

  it("reaches a section's style elements and attributes", () => {
    const { doc } = cleaned(
      xhtml('<p style="font-size: 18px">p</p>', "<head><style>body { font-size: medium }</style></head>"),
    );
    expect(doc.querySelector("style")?.textContent).toMatch(/^body \{ font-size: 1rem;? \}$/);
    expect(doc.querySelector("p")?.getAttribute("style")).toMatch(/^font-size: 1.125rem;?$/);
  });
});
