import { declareSize } from "../../../testing/declaredSize";
import { strToU8, zipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  buildOdfTable,
  frameContent,
  odfPlainText,
  odpLength,
  OdpStyles,
  openOdf,
  paragraphContent,
  parseXml,
  PictureStore,
  transformPlacement,
  unpackBounded,
  UnpackLimitError,
  XML_LIMIT,
} from ".";

const ns = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
].join(" ");

const xml = (body: string) => parseXml(`<office:document ${ns}>${body}</office:document>`);
const root = (body: string) => xml(body).documentElement.firstElementChild!;

describe("odpLength", () => {
  it.each([
    ["2cm", 56.693],
    ["10mm", 28.3465],
    ["1in", 72],
    ["12pt", 12],
    ["1pc", 12],
    ["96px", 72],
    ["12", 12],
    ["3em", 3],
    [null, 0],
    ["-1.5cm", -42.52],
  ])("%s → %f", (value, points) => {
    expect(odpLength(value)).toBeCloseTo(points, 2);
  });
});

describe("OdpStyles", () => {
  const styles = xml(`<office:styles>
    <style:style style:name="base" style:family="graphic"><style:graphic-properties draw:stroke="dash" svg:stroke-color="#00ff00" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/></style:style>
    <style:style style:name="child" style:family="graphic" style:parent-style-name="base"><style:graphic-properties draw:fill-color="#ff0000"/></style:style>
    <style:style style:name="loopA" style:family="graphic" style:parent-style-name="loopB"/>
    <style:style style:name="loopB" style:family="graphic" style:parent-style-name="loopA"/>
    <style:style style:name="P1" style:family="paragraph"><style:text-properties fo:color="#111111"/></style:style>
  </office:styles>`);
  const content = xml(`<office:automatic-styles>
    <style:style style:name="P1" style:family="paragraph"><style:text-properties fo:color="#222222"/></style:style>
  </office:automatic-styles>`);
  const registry = new OdpStyles([styles, content]);

  it("lays a style over its parent", () => {
    expect(registry.get("graphic", "child").graphic).toEqual({
      stroke: "dash",
      "stroke-color": "#00ff00",
      "fill-color": "#ff0000",
    });
  });

  it("ends a cycle of parents with empty sets", () => {
    expect(registry.get("graphic", "loopA")).toEqual({ graphic: {}, paragraph: {}, text: {}, page: {} });
  });

  it("lets the later document win and gives empty sets for unknown names", () => {
    expect(registry.get("paragraph", "P1").text.color).toBe("#222222");
    expect(registry.get("graphic", "nothing")).toEqual({ graphic: {}, paragraph: {}, text: {}, page: {} });
    expect(registry.get("paragraph", null).text).toEqual({});
  });
});

describe("text", () => {
  const none = new OdpStyles([]);

  it("keeps text:s spaces and breaks, and gives plain text with boundaries", () => {
    const box = root(
      `<draw:text-box><text:p>a<text:s text:c="3"/>b</text:p><text:p>Annual report<text:line-break/>2024</text:p></draw:text-box>`,
    );
    const out = document.createElement("div");
    out.append(...paragraphContent(box, { styles: none }));
    expect(out.querySelector("p")!.textContent).toBe("a   b");
    expect(out.querySelectorAll("br")).toHaveLength(1);
    expect(odfPlainText(box)).toBe("a b Annual report 2024");
    expect(odfPlainText(root(`<text:p>Annual report</text:p>`).parentElement!)).toBe("Annual report");
  });

  it.each([
    ["javascript:x", null],
    ["HTTPS://example.org/", "HTTPS://example.org/"],
    ["http://127.0.0.1:8443/p.png", "http://127.0.0.1:8443/p.png"],
    ["mailto:a@b.c", "mailto:a@b.c"],
    ["../x.html", null],
  ])("a link to %s keeps href %s", (href, kept) => {
    const p = root(`<text:p><text:a xlink:href="${href}">go</text:a></text:p>`).parentElement!;
    const [node] = paragraphContent(p, { styles: none }) as HTMLElement[];
    const run = node.firstElementChild as HTMLElement;
    expect(run.textContent).toBe("go");
    expect(run.localName).toBe(kept ? "a" : "span");
    expect(run.getAttribute("href")).toBe(kept);
  });

  it("writes no declaration a style value tries to smuggle in", () => {
    const styles = new OdpStyles([
      xml(
        `<style:style style:name="T" style:family="paragraph"><style:text-properties fo:color="red;background:url(https://x)" fo:font-family="A&quot;;background:url(https://x)"/></style:style>`,
      ),
    ]);
    const p = root(`<text:p text:style-name="T">x</text:p>`).parentElement!;
    const [node] = paragraphContent(p, { styles }) as HTMLElement[];
    expect(node.style.color).toBe("");
    expect(node.style.getPropertyValue("background")).toBe("");
    expect(node.style.getPropertyValue("background-image")).toBe("");
  });
});

describe("tables", () => {
  it("applies spans and keeps a nested table's rows in its cell", () => {
    const table = root(`<table:table>
      <table:table-header-rows><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/></table:table-row></table:table-header-rows>
      <table:table-row><table:table-cell><table:table><table:table-row><table:table-cell><text:p>inner</text:p></table:table-cell></table:table-row></table:table></table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>
    </table:table>`);
    const out = buildOdfTable(table, { styles: new OdpStyles([]) }, { cellClass: "lined" });
    expect(out.querySelectorAll(":scope > tbody > tr")).toHaveLength(2);
    const first = out.querySelector("td")!;
    expect(first.colSpan).toBe(2);
    expect(first.className).toBe("lined");
    const nested = out.querySelector("td table")!;
    expect(nested.textContent).toBe("inner");
  });
});

describe("frames", () => {
  it.each([
    ["<draw:text-box/><draw:image/>", "text"],
    ["<table:table/><draw:image/>", "table"],
    ["<draw:object/><draw:image/>", "object"],
    ["<draw:image/>", "image"],
    ["", "none"],
  ])("%s → %s", (body, kind) => {
    expect(frameContent(root(`<draw:frame>${body}</draw:frame>`)).kind).toBe(kind);
  });

  it.each([
    ["rotate (1.5707963267949) translate (22cm 12cm)", 1.5707963267949, { x: 623.62, y: 340.16 }],
    ["skewX (0.2) rotate (0.5) translate (3cm 4cm)", 0.5, { x: 85.04, y: 113.39 }],
    ["rotate(1.5707963267949)", 1.5707963267949, undefined],
    ["translate(1pt,2pt)", 0, { x: 1, y: 2 }],
  ])("%s", (value, rotate, origin) => {
    const placed = transformPlacement(value);
    expect(placed.rotate).toBeCloseTo(rotate, 9);
    if (!origin) expect(placed.origin).toBeUndefined();
    else {
      expect(placed.origin!.x).toBeCloseTo(origin.x, 1);
      expect(placed.origin!.y).toBeCloseTo(origin.y, 1);
    }
  });
});

describe("PictureStore", () => {
  afterEach(() => vi.restoreAllMocks());

  it("makes one URL per displayable path and revokes them all", () => {
    let n = 0;
    const made = vi.fn(() => `blob:kelvara/${++n}`);
    const revoked = vi.fn();
    Object.assign(URL, { createObjectURL: made, revokeObjectURL: revoked });
    const files = new Map([
      ["Pictures/a.png", new Uint8Array([1])],
      ["Pictures/b c.jpg", new Uint8Array([2])],
      ["Pictures/t.svm", new Uint8Array([3])],
    ]);
    const store = new PictureStore(files);
    expect(store.url("Pictures/a.png")).toBe("blob:kelvara/1");
    expect(store.url("./Pictures/a.png")).toBe("blob:kelvara/1");
    expect(store.url("Pictures/b%20c.jpg")).toBe("blob:kelvara/2");
    expect(store.url("Pictures/t.svm")).toBeUndefined();
    expect(store.url("https://127.0.0.1:8443/x.png")).toBeUndefined();
    expect(store.url("../x.png")).toBeUndefined();
    store.close();
    expect(made).toHaveBeenCalledTimes(2);
    expect(revoked.mock.calls.map((c) => c[0] as string).sort()).toEqual(["blob:kelvara/1", "blob:kelvara/2"]);
  });
});

describe("unpacking", () => {
  it("refuses a package whose declared sizes pass the limit before inflating", () => {
    const zip = zipSync({ "a.xml": new Uint8Array(600), "Pictures/b.png": new Uint8Array(600) }, { level: 6 });
    // Wreck the deflate data: inflating would fail with another error.
    const bad = zip.slice();
    for (let i = 40; i < 60; i++) bad[i] = 0xff;
    expect(() => unpackBounded(bad, { limit: 1000 })).toThrow(UnpackLimitError);
    expect(unpackBounded(zip, { limit: 1000, accept: (n) => n.endsWith(".xml") }).size).toBe(1);
  });

  it("refuses a package whose XML passes the text limit; pictures are not counted in it", () => {
    const zip = zipSync({ "content.xml": new Uint8Array(600), "Pictures/b.png": new Uint8Array(5000) }, { level: 0 });
    expect(unpackBounded(zip, { xmlLimit: 1000 }).size).toBe(2);
    expect(() => unpackBounded(zip, { xmlLimit: 500 })).toThrow(
      "The text of this file unpacks to more than 0 MB, more than can be laid out here.",
    );
    // The default bound, from a declared size alone: nothing is inflated.
    declareSize(zip, XML_LIMIT + 1, { member: "content.xml" });
    expect(() => openOdf(zip)).toThrow(
      "The text of this file unpacks to more than 16 MB, more than can be laid out here.",
    );
  });

  it("reads content and styles, and fails clearly without content.xml or a zip", () => {
    const doc = openOdf(
      zipSync({ "content.xml": strToU8(`<a/>`), "Object 1/content.xml": strToU8(`<b/>`), "x.bin": new Uint8Array(9) }),
    );
    expect(doc.content.documentElement.localName).toBe("a");
    expect(doc.styles).toBeNull();
    expect(doc.files.has("x.bin")).toBe(false);
    expect(() => openOdf(zipSync({ "styles.xml": strToU8(`<a/>`) }))).toThrow("There is no content.xml in this file.");
    const random = new Uint8Array(4096).map((_, i) => (i * 7919) % 251);
    expect(() => openOdf(random)).toThrow("invalid zip data");
  });

  it("reads damaged XML without throwing", () => {
    const doc = openOdf(
      zipSync({ "content.xml": strToU8(`<office:document ${ns}><office:body><draw:page/><draw:page`) }),
    );
    expect(
      doc.content.getElementsByTagNameNS("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "page").length,
    ).toBeLessThanOrEqual(2);
  });
});
