import { declareSize } from "../../../testing/declaredSize";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import PptxGenJS from "pptxgenjs";
import { beforeAll, describe, expect, it } from "vitest";
import { UnpackLimitError } from "../../host";
import {
  ownShapeIds,
  placeholderTitle,
  readPresentation,
  slideOrder,
  slideParts,
  splitLayers,
  type PptxRecord,
} from "./adapter";

const xml = (text: string) => new DOMParser().parseFromString(text, "application/xml");
const P = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';
const A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"';
const R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';

const types = (...parts: string[]) =>
  xml(
    `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">${parts
      .map(
        (p) =>
          `<Override PartName="/${p}" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slide+xml"/>`,
      )
      .join("")}</Types>`,
  );
const presentation = (...ids: string[]) =>
  xml(
    `<p:presentation ${P} ${R}>${ids.length ? `<p:sldIdLst>${ids.map((id, i) => `<p:sldId id="${256 + i}" r:id="${id}"/>`).join("")}</p:sldIdLst>` : ""}</p:presentation>`,
  );
const rels = xml(`<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="x/slide" Target="slides/slide1.xml"/>
  <Relationship Id="rId2" Type="x/slide" Target="slides/slide2.xml"/>
  <Relationship Id="rId3" Type="x/slide" Target="slides/slide3.xml"/>
</Relationships>`);

describe("slide order", () => {
  const parts = slideParts(types("ppt/slides/slide3.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml"));

  it("sorts the parts by number, as the reader does", () => {
    expect(parts).toEqual(["ppt/slides/slide1.xml", "ppt/slides/slide2.xml", "ppt/slides/slide3.xml"]);
  });

  it.each([
    [
      ["rId3", "rId1", "rId2"],
      [2, 0, 1],
    ],
    [["rId2"], [1, 0, 2]],
    [[], [0, 1, 2]],
    [["rId9"], [0, 1, 2]],
  ])("list %j → %j", (ids, order) => {
    expect(slideOrder(parts, presentation(...ids), rels)).toEqual(order);
  });
});

const sp = (name: string, ph: string, body: string, id = 2) =>
  `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${name}"/><p:cNvSpPr/><p:nvPr>${ph}</p:nvPr></p:nvSpPr><p:txBody>${body}</p:txBody></p:sp>`;
const slide = (...shapes: string[]) =>
  xml(`<p:sld ${P} ${A}><p:cSld><p:spTree>${shapes.join("")}</p:spTree></p:cSld></p:sld>`);

describe("title by placeholder", () => {
  it.each([
    [
      "title with a break",
      [sp("x", '<p:ph type="title"/>', "<a:p><a:r><a:t>A</a:t></a:r><a:br/><a:r><a:t>B</a:t></a:r></a:p>")],
      "A B",
    ],
    ["ctrTitle", [sp("x", '<p:ph type="ctrTitle"/>', "<a:p><a:r><a:t>Centre</a:t></a:r></a:p>")], "Centre"],
    ["only a no-break space", [sp("x", '<p:ph type="title"/>', "<a:p><a:r><a:t>\u00a0</a:t></a:r></a:p>")], ""],
    [
      "a subtitle before the title",
      [
        sp("Subtitle 2", '<p:ph type="subTitle"/>', "<a:p><a:r><a:t>Sub</a:t></a:r></a:p>"),
        sp("PlaceHolder 1", '<p:ph type="title"/>', "<a:p><a:r><a:t>Main</a:t></a:r></a:p>"),
      ],
      "Main",
    ],
    ["no placeholder", [sp("Title 1", "", "<a:p><a:r><a:t>Named</a:t></a:r></a:p>")], ""],
  ])("%s", (_, shapes, title) => {
    expect(placeholderTitle(slide(...shapes))).toBe(title);
  });
});

describe("layer split", () => {
  const rec = (id: string, order: number): PptxRecord => ({ type: "shape", id, order });

  it("gives the layout the first records whose ids its part holds", () => {
    const layout = slide(sp("mark", "", "", 4), sp("logo", "", "", 5), sp("title", '<p:ph type="title"/>', "", 2));
    expect(ownShapeIds(layout)).toEqual(["4", "5"]);
    const records = [rec("4", 1), rec("5", 2), rec("4", 3), rec("7", 4)];
    const { master, layout: mine } = splitLayers(records, ["4", "5"]);
    expect(mine).toEqual([records[0], records[1]]);
    expect(master).toEqual([records[2], records[3]]);
    expect(splitLayers([rec("4", 1), rec("4", 2)], ["4", "4"]).master).toEqual([]);
  });
});

const logo =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

async function titled(): Promise<Uint8Array> {
  const pres = new PptxGenJS();
  pres.layout = "LAYOUT_16x9";
  pres.defineSlideMaster({
    title: "MASTER",
    objects: [{ image: { data: logo, x: 9, y: 0.2, w: 0.6, h: 0.3 } }],
  });
  for (let n = 1; n <= 5; n++) {
    const s = pres.addSlide({ masterName: "MASTER" });
    if (n !== 3) s.addText(`Slide title ${n}`, { x: 0.5, y: 0.2, w: 8, h: 0.8, objectName: "Title 1" });
    if (n % 2 === 1) s.addNotes(`Notes for slide ${n}`);
  }
  return (await pres.write({ outputType: "uint8array" })) as Uint8Array;
}

function rezip(bytes: Uint8Array, change: (files: Record<string, Uint8Array>) => void): Uint8Array {
  const files = unzipSync(bytes);
  change(files);
  return zipSync(files);
}

describe("readPresentation", () => {
  let bytes: Uint8Array;
  beforeAll(async () => {
    bytes = await titled();
  });

  it("follows the presentation's slide list", async () => {
    const reordered = rezip(bytes, (files) => {
      const text = strFromU8(files["ppt/presentation.xml"]);
      const ids = [...text.matchAll(/<p:sldId [^>]*\/>/g)].map((m) => m[0]);
      const list = /<p:sldIdLst>[\s\S]*?<\/p:sldIdLst>/.exec(text)![0];
      files["ppt/presentation.xml"] = strToU8(text.replace(list, `<p:sldIdLst>${ids.reverse().join("")}</p:sldIdLst>`));
    });
    const pres = await readPresentation(reordered);
    expect(pres.slides.map((s) => s.record.note).filter((n) => n && /Notes/.test(n))).toEqual([
      expect.stringContaining("slide 5"),
      expect.stringContaining("slide 3"),
      expect.stringContaining("slide 1"),
    ]);
    expect([pres.width, pres.height]).toEqual([720, 405]);
  });

  it("refuses a package past the limit and names missing parts", async () => {
    await expect(readPresentation(bytes, { limit: 1000 })).rejects.toThrow(UnpackLimitError);
    const noTypes = rezip(bytes, (files) => delete files["[Content_Types].xml"]);
    await expect(readPresentation(noTypes)).rejects.toThrow("There is no [Content_Types].xml in this file.");
    const noPres = rezip(bytes, (files) => delete files["ppt/presentation.xml"]);
    await expect(readPresentation(noPres)).rejects.toThrow("There is no ppt/presentation.xml in this file.");
    await expect(readPresentation(new Uint8Array(4096).fill(3))).rejects.toThrow("invalid zip data");
  });

  it("reads a member that declares less than it holds as truncated, without failing", async () => {
    const files = unzipSync(bytes);
    files["ppt/media/big.bin"] = new Uint8Array(1 << 20);
    const zip = zipSync(files, { level: 0 });
    declareSize(zip, 10, { member: "ppt/media/big.bin" });
    const pres = await readPresentation(zip, { limit: 200000 });
    expect(pres.slides).toHaveLength(5);
  });
});

const rect = (id: number, name: string, colour: string, [x, y, w, h]: number[]) =>
  `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${name}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="${x}" y="${y}"/><a:ext cx="${w}" cy="${h}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="${colour}"/></a:solidFill></p:spPr></p:sp>`;

/** Adds a full-slide band to the master and a small mark to every layout. */
function layered(bytes: Uint8Array): Uint8Array {
  return rezip(bytes, (files) => {
    const add = (name: string, shape: string) => {
      files[name] = strToU8(strFromU8(files[name]).replace("</p:spTree>", `${shape}</p:spTree>`));
    };
    add("ppt/slideMasters/slideMaster1.xml", rect(50, "band", "0000FF", [0, 0, 9144000, 5143500]));
    for (const name of Object.keys(files).filter((n) => /slideLayouts\/slideLayout\d+\.xml$/.test(n))) {
      add(name, rect(51, "mark", "00FF00", [457200, 457200, 914400, 457200]));
    }
  });
}

describe("layers", () => {
  it("draws the master's shapes under the layout's", async () => {
    const pres = await readPresentation(layered(await titled()));
    const { master, layout } = pres.slides[0];
    expect(master.map((r) => r.name)).toEqual(["band"]);
    expect(layout.map((r) => r.name)).toContain("mark");
    expect(layout.some((r) => r.type === "image")).toBe(true);
  });
});

describe("hostile decks", () => {
  async function linked(): Promise<Uint8Array> {
    const pres = new PptxGenJS();
    pres.addSlide().addText("Link", { x: 1, y: 1, w: 4, h: 1, hyperlink: { url: "https://example.org/" } });
    return (await pres.write({ outputType: "uint8array" })) as Uint8Array;
  }

  it.each([
    [
      "a link target that breaks out of its attribute",
      (files: Record<string, Uint8Array>) => {
        for (const name of Object.keys(files).filter((n) => n.endsWith(".rels"))) {
          files[name] = strToU8(
            strFromU8(files[name]).replace(
              'Target="https://example.org/"',
              `Target='x"><img src="https://127.0.0.1:8443/p.png">'`,
            ),
          );
        }
      },
    ],
    [
      "a font name carrying a remote background",
      (files: Record<string, Uint8Array>) => {
        const face = "X;background-image:url(https://127.0.0.1:8443/b.png)";
        files["ppt/slides/slide1.xml"] = strToU8(
          strFromU8(files["ppt/slides/slide1.xml"]).replace(
            /<a:rPr([^>]*?)(\/?)>/,
            (_m, attrs: string, close: string) =>
              close
                ? `<a:rPr${attrs}><a:latin typeface="${face}"/></a:rPr>`
                : `<a:rPr${attrs}><a:latin typeface="${face}"/>`,
          ),
        );
      },
    ],
  ])("%s leaves no remote address in the slide", async (_, change) => {
    const { readPptx } = await import(".");
    const deck = await readPptx(rezip(await linked(), change));
    const html = deck.slides[0].el.outerHTML;
    expect(html).toContain("Link");
    expect(html).not.toContain("127.0.0.1");
  });
});
