import { strToU8, zipSync } from "fflate";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UnpackLimitError } from "../host";
import { readOdp } from "./odp";

const ns = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
  'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
].join(" ");

const styles = `<office:document-styles ${ns}><office:styles>
  <style:style style:name="base" style:family="graphic"><style:graphic-properties draw:stroke="dash" svg:stroke-color="#00ff00"/></style:style>
  <style:style style:name="child" style:family="graphic" style:parent-style-name="base"><style:graphic-properties draw:fill-color="#ff0000"/></style:style>
  <style:style style:name="loopA" style:family="graphic" style:parent-style-name="loopB"/>
  <style:style style:name="loopB" style:family="graphic" style:parent-style-name="loopA"/>
</office:styles><office:automatic-styles>
  <style:page-layout style:name="PM0"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"/></style:page-layout>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="25.4cm" fo:page-height="14.288cm"/></style:page-layout>
</office:automatic-styles><office:master-styles>
  <style:master-page style:name="M" style:page-layout-name="PM1">
    <draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="2cm"><draw:text-box/></draw:frame>
    <draw:frame presentation:placeholder="true" svg:x="1cm" svg:y="12cm" svg:width="2cm" svg:height="1cm"><draw:text-box/></draw:frame>
    <draw:frame svg:x="23cm" svg:y="0.5cm" svg:width="1cm" svg:height="1cm"><draw:image xlink:href="Pictures/logo.png"/></draw:frame>
  </style:master-page>
</office:master-styles></office:document-styles>`;

const page = (name: string, body: string, notes = "") =>
  `<draw:page draw:name="${name}" draw:master-page-name="M">${body}${notes ? `<presentation:notes><draw:frame presentation:class="notes"><draw:text-box>${notes}</draw:text-box></draw:frame></presentation:notes>` : ""}</draw:page>`;

const content = `<office:document-content ${ns}><office:body><office:presentation>
${page(
  "p1",
  `<draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>Opening</text:p></draw:text-box></draw:frame>
   <draw:frame presentation:class="outline" svg:x="1cm" svg:y="4cm" svg:width="20cm" svg:height="6cm"><draw:text-box><text:list><text:list-item><text:p>First</text:p></text:list-item><text:list-item><text:p>a<text:s text:c="3"/>b</text:p></text:list-item></text:list></draw:text-box></draw:frame>`,
  "<text:p>Notes 1</text:p>",
)}
${page(
  "p2",
  `<draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>Shapes</text:p></draw:text-box></draw:frame>
   <draw:rect svg:x="1cm" svg:y="4cm" svg:width="2cm" svg:height="1cm"/>
   <draw:frame svg:x="4cm" svg:y="4cm" svg:width="2cm" svg:height="1cm"><draw:text-box><text:p>plain</text:p></draw:text-box></draw:frame>
   <draw:rect draw:style-name="child" svg:x="7cm" svg:y="4cm" svg:width="2cm" svg:height="1cm"/>
   <draw:rect draw:style-name="loopA" svg:x="10cm" svg:y="4cm" svg:width="2cm" svg:height="1cm"/>
   <draw:rect draw:transform="rotate(1.5707963267949)" svg:x="1cm" svg:y="7cm" svg:width="2cm" svg:height="1cm"/>
   <draw:custom-shape draw:transform="rotate (1.5707963267949) translate (22cm 12cm)" svg:width="3cm" svg:height="2cm"><draw:enhanced-geometry draw:type="ellipse"/></draw:custom-shape>
   <draw:custom-shape svg:x="14cm" svg:y="4cm" svg:width="2cm" svg:height="1cm"><draw:enhanced-geometry draw:type="round-rectangle"/><text:p>in shape</text:p></draw:custom-shape>
   <draw:custom-shape svg:width="2in" svg:height="1in" draw:transform="rotate (0.523598775598299) translate (1in 2in)"><draw:enhanced-geometry draw:type="rectangle" draw:mirror-horizontal="true"/><text:p>flipped</text:p></draw:custom-shape>`,
  "<text:p>Notes 2</text:p>",
)}
${page(
  "p3",
  `<draw:frame svg:x="1cm" svg:y="1cm" svg:width="2cm" svg:height="2cm"><draw:image xlink:href="Pictures/missing.png"/></draw:frame>
   <draw:frame svg:x="4cm" svg:y="1cm" svg:width="8cm" svg:height="2cm"><table:table><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/></table:table-row><table:table-row><table:table-cell><table:table><table:table-row><table:table-cell><text:p>inner</text:p></table:table-cell></table:table-row></table:table></table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table><draw:image xlink:href="Pictures/TablePreview1.svm"/></draw:frame>
   <draw:frame svg:x="13cm" svg:y="1cm" svg:width="4cm" svg:height="3cm"><draw:object xlink:href="./Object 1"/><draw:image xlink:href="./ObjectReplacements/Object 1"/></draw:frame>
   <draw:frame svg:x="1cm" svg:y="5cm" svg:width="2cm" svg:height="2cm"><draw:image xlink:href="https://127.0.0.1:8443/x.png"/></draw:frame>
   <draw:frame svg:x="4cm" svg:y="5cm" svg:width="2cm" svg:height="2cm"><draw:image xlink:href="./Pictures/red.png"/></draw:frame>
   <draw:frame svg:x="1cm" svg:y="8cm" svg:width="10cm" svg:height="2cm"><draw:text-box><text:p><text:a xlink:href="javascript:x">js</text:a> <text:a xlink:href="HTTPS://example.org/">web</text:a></text:p></draw:text-box></draw:frame>
   <draw:custom-shape draw:transform="skewX (0.2) rotate (0.5) translate (3cm 4cm)" svg:width="1cm" svg:height="1cm"/>`,
)}
${page(
  "p4",
  `<draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>Annual report<text:line-break/>2024</text:p></draw:text-box></draw:frame>`,
  "<text:p/>",
)}
</office:presentation></office:body></office:document-content>`;

const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
const edge = () =>
  zipSync({
    "content.xml": strToU8(content),
    "styles.xml": strToU8(styles),
    "Pictures/logo.png": png,
    "Pictures/red.png": png,
    "Pictures/TablePreview1.svm": new Uint8Array(8),
  });

let made: string[] = [];
let revoked: string[] = [];
beforeEach(() => {
  made = [];
  revoked = [];
  Object.assign(URL, {
    createObjectURL: vi.fn(() => {
      made.push(`blob:kelvara/${made.length + 1}`);
      return made[made.length - 1];
    }),
    revokeObjectURL: vi.fn((url: string) => revoked.push(url)),
  });
});
afterEach(() => vi.restoreAllMocks());

const items = (el: HTMLElement) => Array.from(el.children) as HTMLElement[];

describe("readOdp", () => {
  it("takes the size from the first master's layout, and 720 × 540 without styles", () => {
    const deck = readOdp(edge());
    expect(deck.width).toBeCloseTo(720, 1);
    expect(deck.height).toBeCloseTo(405, 1);
    const bare = readOdp(zipSync({ "content.xml": strToU8(content) }));
    expect([bare.width, bare.height]).toEqual([720, 540]);
    expect(bare.slides).toHaveLength(4);
  });

  it("finds titles and notes as plain text with boundaries", () => {
    const deck = readOdp(edge());
    expect(deck.slides.map((s) => s.title)).toEqual(["Opening", "Shapes", "", "Annual report 2024"]);
    expect(deck.slides.map((s) => s.notes?.textContent ?? null)).toEqual(["Notes 1", "Notes 2", null, null]);
    const list = deck.slides[0].el.querySelector("ul")!;
    expect(list.querySelectorAll("li")[1].textContent).toBe("a   b");
  });

  it("draws the master's logo under the page, not its placeholders", () => {
    const [first] = items(readOdp(edge()).slides[0].el);
    expect(first.querySelector("img")?.getAttribute("src")).toBe(made[0]);
    expect(readOdp(edge()).slides[0].el.textContent).not.toContain("undefined");
    // Two frames of the page plus the logo.
    expect(items(readOdp(edge()).slides[0].el)).toHaveLength(3);
  });

  it("fills and lines shapes by their styles", () => {
    const [, , rect, frame, child, loop, turned, ellipse, round, flipped] = items(readOdp(edge()).slides[1].el);
    expect(rect.style.backgroundColor).toBe("rgb(114, 159, 207)");
    expect(rect.style.borderWidth).toBe("0.75pt");
    expect(rect.style.borderStyle).toBe("solid");
    expect(rect.style.borderColor).toBe("rgb(52, 101, 164)");
    expect(frame.style.backgroundColor).toBe("");
    expect(frame.style.borderStyle).toBe("");
    expect(child.style.backgroundColor).toBe("rgb(255, 0, 0)");
    expect(child.style.borderStyle).toBe("dashed");
    expect(child.style.borderColor).toBe("rgb(0, 255, 0)");
    expect(loop.style.backgroundColor).toBe("rgb(114, 159, 207)");
    expect(turned.style.left).toBe("28.3465pt");
    expect(turned.style.transform).toBe("rotate(-90deg)");
    expect(turned.style.transformOrigin).toBe("");
    expect(parseFloat(ellipse.style.left)).toBeCloseTo(623.62, 1);
    expect(parseFloat(ellipse.style.top)).toBeCloseTo(340.16, 1);
    expect(ellipse.style.transformOrigin).toBe("0 0");
    expect(ellipse.style.transform).toBe("rotate(-90deg)");
    expect(ellipse.style.borderRadius).toBe("50%");
    expect(round.style.borderRadius).toBe("12%");
    expect(round.textContent).toBe("in shape");
    // Mirrored about its centre: the box turns the other way about the same centre, its text unmirrored.
    const [, shift] = /^translateX\(([\d.]+)pt\) scaleX\(-1\) rotate\(-30deg\)$/.exec(flipped.style.transform) ?? [];
    expect(Number(shift)).toBeCloseTo(2 * (72 * Math.cos(Math.PI / 6) + 36 * Math.sin(Math.PI / 6)), 2);
    expect(flipped.querySelector<HTMLElement>(".slide-text")!.style.transform).toBe("scale(-1, 1)");
  });

  it("shows tables and objects before their replacement pictures, and holds what cannot be shown", () => {
    const slide = readOdp(edge()).slides[2].el;
    const [, missing, table, object, remote, picture, links, skewed] = items(slide);
    expect(missing.textContent).toBe("Picture");
    expect(table.querySelector("table")!.classList.contains("slide-table")).toBe(true);
    expect(table.querySelector("td")!.colSpan).toBe(2);
    expect(table.querySelectorAll(":scope > table > tbody > tr")).toHaveLength(2);
    expect(table.querySelector("td td")!.textContent).toBe("inner");
    expect(object.textContent).toBe("Object");
    expect(remote.textContent).toBe("Picture");
    expect(picture.querySelector("img")).not.toBeNull();
    const anchors = Array.from(links.querySelectorAll("a"));
    expect(anchors.map((a) => a.getAttribute("href"))).toEqual(["HTTPS://example.org/"]);
    expect(links.textContent).toBe("js web");
    expect(parseFloat(skewed.style.left)).toBeCloseTo(85.04, 1);
    expect(parseFloat(skewed.style.top)).toBeCloseTo(113.39, 1);
    expect(slide.innerHTML).not.toContain("127.0.0.1");
  });

  it("makes one URL per picture and revokes them all on close", () => {
    const deck = readOdp(edge());
    expect(made).toHaveLength(2);
    deck.close();
    expect(revoked.sort()).toEqual([...made].sort());
  });

  it("fails clearly on packages it cannot read", () => {
    expect(() => readOdp(zipSync({ "styles.xml": strToU8(styles) }))).toThrow("There is no content.xml in this file.");
    const bomb = zipSync({ "content.xml": strToU8(content), "Pictures/zeros.png": new Uint8Array(200000) });
    expect(() => readOdp(bomb, { limit: 100000 })).toThrow(UnpackLimitError);
    expect(() => readOdp(new Uint8Array(4096).fill(7))).toThrow("invalid zip data");
    const damaged = readOdp(zipSync({ "content.xml": strToU8(content.slice(0, content.length / 2)) }));
    expect(damaged.slides.length).toBeLessThanOrEqual(4);
  });
});
