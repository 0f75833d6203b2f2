import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { readOdp } from "./odp";

const ns = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
  'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"',
].join(" ");

// The master draws its design as a polygon styled by a presentation style, as LibreOffice's templates do.
const styles = `<office:document-styles ${ns}><office:styles>
  <draw:gradient draw:name="G" draw:start-color="#00ff00" draw:end-color="#0000ff"/>
  <style:style style:name="bg" style:family="presentation"><style:graphic-properties draw:stroke="none"/></style:style>
  <style:style style:name="Mpr1" style:family="presentation" style:parent-style-name="bg"><style:graphic-properties draw:fill="solid" draw:fill-color="#f10d0c"/></style:style>
  <style:style style:name="thick" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="G" svg:stroke-color="#112233" svg:stroke-width="0.1cm"/></style:style>
</office:styles><office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout>
</office:automatic-styles><office:master-styles>
  <style:master-page style:name="M" style:page-layout-name="PM1">
    <draw:polygon presentation:style-name="Mpr1" svg:width="13.5cm" svg:height="8cm" svg:x="0cm" svg:y="0cm" svg:viewBox="0 0 13500 8000" draw:points="0,0 0,500 10404,8000 13500,0"/>
  </style:master-page>
</office:master-styles></office:document-styles>`;

const content = `<office:document-content ${ns}><office:body><office:presentation>
<draw:page draw:name="p1" draw:master-page-name="M">
  <draw:path draw:style-name="thick" svg:x="2cm" svg:y="3cm" svg:width="4cm" svg:height="2cm" svg:viewBox="0 0 4000 2000" svg:d="M0 0L4000 0 2000 2000Z"/>
  <draw:polyline svg:x="1cm" svg:y="1cm" svg:width="2cm" svg:height="1cm" svg:viewBox="0 0 2000 1000" draw:points="0,0 1000,1000 2000,0"/>
  <draw:line svg:x1="10cm" svg:y1="5cm" svg:x2="2cm" svg:y2="5cm"/>
  <draw:connector svg:x1="1cm" svg:y1="1cm" svg:x2="3cm" svg:y2="4cm"/>
  <draw:connector svg:x1="1cm" svg:y1="1cm" svg:x2="3cm" svg:y2="4cm" svg:viewBox="1000 1000 2000 3000" svg:d="M1000 1000h1000v3000h1000"/>
  <draw:polygon svg:x="1cm" svg:y="1cm" svg:width="1cm" svg:height="1cm" svg:viewBox="0 0 10 10" draw:points="0,0 nope"/>
  <draw:path svg:x="1cm" svg:y="1cm" svg:width="1cm" svg:height="1cm" svg:viewBox="0 0 10 10" svg:d="M0 0 url(x)"/>
  <draw:line svg:x1="1cm" svg:y1="1cm"/>
</draw:page>
</office:presentation></office:body></office:document-content>`;

const deck = () => readOdp(zipSync({ "content.xml": strToU8(content), "styles.xml": strToU8(styles) }));
const cm = (n: number) => `${Math.round(n * 28.3465 * 1e4) / 1e4}pt`;

describe("ODP vector shapes", () => {
  it("draws the master's polygon and the slide's paths, lines and connectors; unreadable ones are left out", () => {
    const items = [...deck().slides[0].el.children] as HTMLElement[];
    const shapes = items.map((item) => item.querySelector("svg")!.firstElementChild!);
    expect(shapes.map((s) => s.localName)).toEqual(["polygon", "path", "polyline", "line", "line", "path"]);
    const [polygon, path, polyline, line, straight, routed] = shapes;
    expect(polygon.getAttribute("points")).toBe("0,0 0,500 10404,8000 13500,0");
    expect(polygon.getAttribute("fill")).toBe("#f10d0c");
    expect(polygon.getAttribute("stroke")).toBe("none");
    expect(items[0].querySelector("svg")!.getAttribute("viewBox")).toBe("0 0 13500 8000");
    expect(path.getAttribute("fill")).toBe("#00ff00");
    expect(path.getAttribute("stroke")).toBe("#112233");
    expect(path.getAttribute("stroke-width")).toBe(`${0.1 * 28.3465}pt`);
    expect(polyline.getAttribute("fill")).toBe("none");
    expect(polyline.getAttribute("stroke")).toBe("#3465a4");
    expect(routed.getAttribute("fill")).toBe("none");
    expect([line.getAttribute("x1"), line.getAttribute("x2")].map(Number)).toEqual([10 * 28.3465, 2 * 28.3465]);
    expect(straight.localName).toBe("line");
    const box = (el: HTMLElement) => [el.style.left, el.style.top, el.style.width, el.style.height];
    expect(box(items[1])).toEqual([cm(2), cm(3), cm(4), cm(2)]);
    expect(box(items[3])).toEqual([cm(2), cm(5), cm(8), "0pt"]);
    box(items[5]).forEach((value, i) => expect(parseFloat(value)).toBeCloseTo(parseFloat(cm([1, 1, 2, 3][i])), 2));
  });
});
