import { describe, expect, it, vi } from "vitest";
import { cleanSlideHtml } from "../deck";
import type { PptxRecord } from "./adapter";
import {
  buildPptxDeck,
  buildSlideElement,
  byOrder,
  fixSlideHtml,
  pictureBox,
  pptxTitle,
  shapeBox,
  slideFill,
  tableBox,
} from "./build";

const png = "data:image/png;base64,iVBORw0KGgo=";

describe("picture box", () => {
  it.each([
    [
      { l: 10, r: 10 },
      { width: "125%", height: "100%", left: "-12.5%", top: "0%", position: "absolute" },
    ],
    [undefined, { width: "", height: "", left: "", top: "", position: "" }],
    [
      { l: 60, r: 50 },
      { width: "", height: "", left: "", top: "", position: "" },
    ],
  ])("crop %j", (rect, style) => {
    const img = pictureBox({ type: "image", base64: png, rect }).querySelector("img")!;
    for (const [k, v] of Object.entries(style)) expect(img.style.getPropertyValue(k)).toBe(v);
  });

  it.each([
    ["ellipse", "50%"],
    ["roundRect", "8%"],
  ])("rounds %s by %s", (geom, radius) => {
    expect(pictureBox({ type: "image", base64: png, geom }).style.borderRadius).toBe(radius);
  });

  it.each(["data:image/x-emf;base64,AAAA", "data:image/tiff;base64,AAAA", "https://127.0.0.1:8443/p.png"])(
    "holds %s as a placeholder",
    (base64) => {
      const box = pictureBox({ type: "image", base64 });
      expect(box.textContent).toBe("Picture");
      expect(box.querySelector("img")).toBeNull();
    },
  );
});

const noBorder = { borderWidth: 0, borderColor: "#000000", borderType: "solid" };
const cell = (text: string, extra: object = {}) => ({
  text: `<p>${text}</p>`,
  borders: { top: noBorder, bottom: noBorder, left: noBorder, right: noBorder },
  ...extra,
});

describe("table", () => {
  it("lines a table whose borders are all zero-width", () => {
    const el = tableBox({
      type: "table",
      data: [
        [cell("A1"), cell("B1")],
        [cell("A2"), cell("B2")],
      ],
      colWidths: [144, 144],
    });
    const cells = Array.from(el.querySelectorAll("td"));
    expect(cells.every((c) => c.classList.contains("slide-cell-lined"))).toBe(true);
    expect(el.innerHTML).not.toContain("0pt");
    expect(el.querySelectorAll("col")[0].style.width).toBe("144pt");
  });

  it("draws only the sides that have a border, skips merged cells and applies spans", () => {
    const red = { borderWidth: 1, borderColor: "#ff0000", borderType: "solid" };
    const el = tableBox({
      type: "table",
      data: [
        [cell("A", { colSpan: 2, borders: { top: red } }), cell("", { hMerge: 1 })],
        [cell("C", { rowSpan: 1 }), cell("D", { vMerge: 1 })],
      ],
    });
    const cells = Array.from(el.querySelectorAll("td"));
    expect(cells.map((c) => c.textContent)).toEqual(["A", "C"]);
    expect(cells[0].colSpan).toBe(2);
    expect(cells[0].style.borderTopWidth).toBe("1pt");
    expect(cells[0].style.borderBottomWidth).toBe("");
    expect(cells.some((c) => c.classList.contains("slide-cell-lined"))).toBe(false);
  });
});

describe("shape box", () => {
  const shape = (extra: Partial<PptxRecord>): PptxRecord => ({ type: "shape", path: "M 0 0 L 1 1", ...extra });

  it("draws the outline of a path", () => {
    const svg = shapeBox(shape({ pathViewBox: { x: 0, y: 0, width: 0, height: 0 } })).querySelector("svg")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 1 1");
    const stroked = shapeBox(
      shape({
        pathViewBox: { x: 0, y: 0, width: 10, height: 5 },
        strokeOnly: true,
        fill: { type: "color", value: "#00ff00" },
        borderWidth: 2,
        borderColor: "#123456",
        borderStrokeDasharray: "0",
      }),
    ).querySelector("path")!;
    expect(stroked.getAttribute("fill")).toBe("none");
    expect(stroked.getAttribute("stroke-width")).toBe("2");
    expect(stroked.hasAttribute("stroke-dasharray")).toBe(false);
  });

  it("sets shadow, inset, writing mode and wrapping of its text", () => {
    const box = shapeBox({
      type: "text",
      content: "<p>Hi</p>",
      shadow: { h: 2, v: 3, blur: 4, color: "#000" },
      isVertical: true,
      wrap: false,
    });
    expect(box.style.filter).toBe("drop-shadow(2pt 3pt 4pt #000)");
    const text = box.querySelector<HTMLElement>(".slide-text")!;
    expect([text.style.paddingTop, text.style.paddingRight, text.style.paddingBottom, text.style.paddingLeft]).toEqual([
      "3.6pt",
      "7.2pt",
      "3.6pt",
      "7.2pt",
    ]);
    expect(text.style.writingMode).toBe("vertical-rl");
    expect(text.style.whiteSpace).toBe("pre");
    expect(
      shapeBox({ type: "text", content: '<p style="text-align:left;"></p>' }).querySelector(".slide-text"),
    ).toBeNull();
  });
});

describe("slideFill", () => {
  it.each([
    [{ type: "color", value: "" }, "background-color", ""],
    [{ type: "color", value: "#ff0000" }, "background-color", "rgb(255, 0, 0)"],
    [
      { type: "gradient", value: { path: "line", rot: 45, colors: [{ color: "red", pos: "0%" }] } },
      "background-image",
      "linear-gradient(135deg, red 0%)",
    ],
    [
      { type: "gradient", value: { path: "circle", colors: [{ color: "red", pos: "0%" }] } },
      "background-image",
      "radial-gradient(red 0%)",
    ],
    [{ type: "image", value: { base64: "https://127.0.0.1:8443/b.png" } }, "background-image", ""],
    [{ type: "image", value: { base64: png } }, "background-size", "cover"],
  ] as const)("%j sets %s to %j", (fill, property, value) => {
    // Read what was written: the test DOM does not parse gradients.
    const el = document.createElement("div");
    const written = vi.spyOn(el.style, "setProperty");
    slideFill(el, fill as never);
    const call = written.mock.calls.find(([name]) => name === property);
    expect(call ? el.style.getPropertyValue(property) || call[1] : "").toBe(value);
  });
});

describe("record colours", () => {
  const sneaky = "#fff 0%), url(https://127.0.0.1:8443/g.png), linear-gradient(red";

  it("lets no colour carry an address into a style or an attribute", () => {
    const box = shapeBox({
      type: "shape",
      path: "M 0 0 L 1 1",
      pathViewBox: { x: 0, y: 0, width: 1, height: 1 },
      fill: { type: "gradient", value: { path: "line", colors: [{ color: sneaky, pos: "0%" }] } },
      borderWidth: 1,
      borderColor: "url(https://127.0.0.1:8443/s.svg#a)",
      shadow: { h: 1, v: 1, blur: 1, color: "#000) url(https://127.0.0.1:8443/f.svg#f" },
      content: "<p>x</p>",
    });
    const cell = tableBox({
      type: "table",
      data: [[{ text: "<p>c</p>", fillColor: "red;background:url(https://127.0.0.1:8443/c.png)" }]],
    });
    const el = document.createElement("div");
    const written = vi.spyOn(el.style, "setProperty");
    slideFill(el, { type: "gradient", value: { path: "line", colors: [{ color: sneaky, pos: "0%" }] } });
    const html = box.outerHTML + cell.outerHTML;
    expect(html).not.toContain("127.0.0.1");
    expect(written.mock.calls.flat().join(" ")).not.toContain("127.0.0.1");
    expect(box.querySelector("path")!.getAttribute("stroke")).toBe("#000");
  });
});

describe("fixSlideHtml", () => {
  const fixed = (html: string) => {
    const f = cleanSlideHtml(html);
    fixSlideHtml(f);
    const div = document.createElement("div");
    div.append(f);
    return div;
  };

  it("turns no-break spaces, em margins and fonts into what the slide styles expect", () => {
    const div = fixed(
      '<p style="margin-top: 20em">a&nbsp;b</p><span style="font-family: Calibri">c</span><span style="font-family: serif">d</span>',
    );
    expect(div.textContent).toBe("a bcd");
    expect(div.querySelector("p")!.style.marginTop).toBe("0.2em");
    const [calibri, serif] = Array.from(div.querySelectorAll("span"));
    expect(calibri.style.fontFamily).toMatch(/^Calibri, Carlito, "Helvetica Neue", Arial, sans-serif$/);
    expect(serif.style.fontFamily).toBe("serif");
  });

  it("makes a negative indent outside lists a hanging bullet", () => {
    const div = fixed(
      '<p style="text-indent: -18pt"><span style="font-size: 20pt">x</span></p><ul><li><p style="text-indent: -18pt">y</p></li></ul>',
    );
    const [outside, inside] = Array.from(div.querySelectorAll("p"));
    expect(outside.classList.contains("slide-bullet")).toBe(true);
    expect(outside.style.getPropertyValue("--slide-hang")).toBe("18pt");
    expect(outside.style.fontSize).toBe("20pt");
    expect(inside.classList.contains("slide-bullet")).toBe(false);
  });
});

describe("elements", () => {
  it("sorts stably by order", () => {
    const records = [3, 1, 1].map((order, i) => ({ type: "text", order, name: String(i) }));
    expect(byOrder(records).map((r) => r.name)).toEqual(["1", "2", "0"]);
  });

  it.each([
    [{ type: "math", picBase64: png }, "img", ""],
    [{ type: "math", text: "x²" }, "div", "x²"],
    [{ type: "math" }, "div", "Equation"],
    [{ type: "video" }, "div", "Video"],
    [{ type: "audio" }, "div", "Sound"],
    [{ type: "other" }, "div", ""],
  ])("%j → <%s> %j", (record, tag, text) => {
    const el = buildSlideElement(record);
    expect(el.localName).toBe(tag);
    expect(el.textContent).toBe(text);
    expect(el.classList.contains("slide-item")).toBe(true);
  });

  it("draws master, layout, then the slide's own, and reads titles and notes", () => {
    const deck = buildPptxDeck({
      width: 720,
      height: 405,
      slides: [
        {
          record: {
            elements: [{ type: "text", name: "Title 1", order: 1, content: "<p>Own</p>" }],
            layoutElements: [],
            note: '<p style="text-align:left;"></p>',
          },
          placeholderTitle: "",
          master: [{ type: "shape", name: "band", order: 9 }],
          layout: [{ type: "shape", name: "mark", order: 2 }],
        },
        {
          record: {
            elements: [{ type: "text", name: "Title 1", content: "<p>Named</p>" }],
            layoutElements: [],
            note: "<p>Say</p>",
          },
          placeholderTitle: "Placed",
          master: [],
          layout: [],
        },
      ],
    });
    expect(deck.slides[0].el.children).toHaveLength(3);
    expect(deck.slides[0].el.lastElementChild!.textContent).toBe("Own");
    expect(deck.slides.map((s) => s.title)).toEqual(["Own", "Placed"]);
    expect(deck.slides.map((s) => s.notes?.textContent ?? null)).toEqual([null, "Say"]);
    expect(
      pptxTitle({
        record: { elements: [], layoutElements: [{ type: "text", name: "Title bar", content: "<p>L</p>" }] },
        placeholderTitle: "",
        master: [],
        layout: [],
      }),
    ).toBe("");
  });
});
