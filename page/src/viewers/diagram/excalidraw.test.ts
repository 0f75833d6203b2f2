import { describe, expect, it } from "vitest";
import { drawExcalidraw, drawExcalidrawPart, readExcalidrawScene } from "./excalidraw";

const base = { angle: 0, strokeColor: "#1e1e1e", backgroundColor: "transparent", strokeWidth: 2, opacity: 100 };
const arrows = {
  type: "excalidraw",
  appState: { viewBackgroundColor: "#fffbe6" },
  files: {
    png: { mimeType: "image/png", dataURL: "data:image/png;base64,iVBORw0KGgo=" },
    web: { mimeType: "image/png", dataURL: "https://127.0.0.1:8443/x.png" },
    page: { mimeType: "text/html", dataURL: "data:text/html,<script>x</script>" },
  },
  elements: [
    {
      ...base,
      id: "box",
      type: "rectangle",
      x: 0,
      y: 0,
      width: 200,
      height: 100,
      backgroundColor: "#a5d8ff",
      strokeStyle: "dashed",
      roundness: { type: 3 },
    },
    {
      ...base,
      id: "up",
      type: "arrow",
      x: 0,
      y: 150,
      width: 200,
      height: 0,
      points: [
        [0, 0],
        [200, 0],
      ],
    },
    {
      ...base,
      id: "down",
      type: "arrow",
      x: 0,
      y: 200,
      points: [
        [0, 0],
        [200, 0],
      ],
      endArrowhead: null,
    },
    { ...base, id: "gone", type: "ellipse", x: 5000, y: 5000, width: 10, height: 10, isDeleted: true },
    {
      ...base,
      id: "dots",
      type: "line",
      x: 0,
      y: 250,
      points: [
        [0, 0],
        [10, 0],
      ],
      strokeStyle: "dotted",
      opacity: 50,
    },
    { ...base, id: "l", type: "text", x: 0, y: 300, width: 100, height: 20, text: "left", fontFamily: 3 },
    {
      ...base,
      id: "c",
      type: "text",
      x: 0,
      y: 330,
      width: 100,
      height: 20,
      text: "centre",
      textAlign: "center",
      fontFamily: 7,
    },
    {
      ...base,
      id: "r",
      type: "text",
      x: 0,
      y: 360,
      width: 100,
      height: 20,
      text: "right",
      textAlign: "right",
      angle: Math.PI / 2,
    },
    { ...base, id: "i1", type: "image", x: 300, y: 0, width: 10, height: 10, fileId: "png" },
    { ...base, id: "i2", type: "image", x: 300, y: 20, width: 10, height: 10, fileId: "web" },
    { ...base, id: "i3", type: "image", x: 300, y: 40, width: 10, height: 10, fileId: "page" },
    { ...base, id: "bad", type: "rectangle", x: "1", y: 0, width: 10, height: 10 },
  ],
};

const root = drawExcalidraw(JSON.stringify(arrows));
const groups = [...root.children].slice(1);
const shape = (i: number) => groups[i].firstElementChild!;

describe("drawExcalidraw", () => {
  it("frames the drawn elements on the scene's background, leaving out deleted ones", () => {
    expect(root.getAttribute("viewBox")).toBe("-24 -24 358 428");
    expect(root.firstElementChild?.getAttribute("fill")).toBe("#fffbe6");
    expect(groups).toHaveLength(10);
  });

  it("draws a filled, dashed, rounded rectangle", () => {
    const rect = shape(0);
    expect(rect.localName).toBe("rect");
    expect([rect.getAttribute("fill"), rect.getAttribute("stroke-dasharray"), rect.getAttribute("rx")]).toEqual([
      "#a5d8ff",
      "8 6",
      "12",
    ]);
  });

  it("gives an arrow its head unless endArrowhead is null", () => {
    expect(groups[1].querySelectorAll("polygon")).toHaveLength(1);
    expect(groups[2].querySelectorAll("polygon")).toHaveLength(0);
    expect(groups[1].querySelector("polygon")?.getAttribute("points")?.startsWith("200,150 ")).toBe(true);
  });

  it("dots a dotted line and applies opacity", () => {
    expect(shape(3).getAttribute("stroke-dasharray")).toBe("2 4");
    expect(groups[3].getAttribute("opacity")).toBe("0.5");
  });

  it("anchors text and picks its font family", () => {
    const texts = [4, 5, 6].map(shape);
    expect(texts.map((t) => [t.getAttribute("text-anchor"), t.getAttribute("x")])).toEqual([
      ["start", "0"],
      ["middle", "50"],
      ["end", "100"],
    ]);
    expect(Number(texts[0].getAttribute("y"))).toBeCloseTo(319);
    expect(texts[0].getAttribute("font-family")).toContain("monospace");
    expect(texts[1].getAttribute("font-family")).toContain("cursive");
    expect(groups[6].getAttribute("transform")).toBe("rotate(90 50 370)");
  });

  it("keeps only pictures that are data URLs of picture types", () => {
    expect([7, 8, 9].map((i) => groups[i].querySelector("image")?.getAttribute("href") ?? null)).toEqual([
      "data:image/png;base64,iVBORw0KGgo=",
      null,
      null,
    ]);
  });

  it("reads missing or bad sizes as 0 and draws no NaN", () => {
    const drawn = drawExcalidraw(
      JSON.stringify({
        elements: [
          { type: "rectangle", x: 10, y: 10, roundness: {} },
          { type: "ellipse", x: 0, y: 0, width: "abc", height: null, angle: 1 },
          {
            type: "arrow",
            x: 0,
            y: 0,
            points: [
              [0, 0],
              ["a", 1],
              [5, 5],
            ],
          },
          { type: "text", x: 0, y: 0, text: "t", fontSize: "big" },
        ],
      }),
    );
    expect(new XMLSerializer().serializeToString(drawn)).not.toMatch(/NaN|Infinity/);
    expect(drawn.getAttribute("viewBox")).toBe("-24 -24 58 58");
  });

  it.each([
    ["no elements", { elements: [] }],
    ["only deleted ones", { elements: [{ type: "rectangle", x: 0, y: 0, isDeleted: true }] }],
    ["not a scene", 12],
  ])("says a drawing with %s is empty", (_, scene) => {
    expect(() => drawExcalidraw(JSON.stringify(scene))).toThrow("This drawing is empty.");
  });
});

describe("a wide drawing", () => {
  it("draws its first elements and says how many were left out", () => {
    const elements = Array.from({ length: 30 }, (_, i) => ({
      type: "rectangle",
      x: i * 10,
      y: 0,
      width: 5,
      height: 5,
    }));
    const { root, note } = drawExcalidrawPart(JSON.stringify({ elements }), 12);
    expect(root.querySelectorAll("rect").length).toBe(1 + 12);
    expect(note).toBe("Only the first 12 of 30 elements are drawn.");
    expect(drawExcalidrawPart(JSON.stringify({ elements })).note).toBeUndefined();
  });

  it("hands on only the elements drawn and the pictures they name", () => {
    const picture = (id: string) => ({ type: "image", fileId: id, x: 0, y: 0, width: 5, height: 5 });
    const files = { a: { dataURL: "data:image/png;base64,AA" }, b: { dataURL: "data:image/png;base64,BB" } };
    const text = JSON.stringify({
      elements: [
        picture("a"),
        { type: "rectangle", x: 1, y: 1, isDeleted: true },
        picture("constructor"),
        picture("b"),
      ],
      appState: { viewBackgroundColor: "#abcdef" },
      files,
    });
    const scene = readExcalidrawScene(text, 2);
    expect(scene.items.map((i) => i.fileId)).toEqual(["a", "constructor"]);
    expect({ ...scene.files }).toEqual({ a: files.a });
    expect(scene).toMatchObject({ total: 3, background: "#abcdef" });
    expect(structuredClone(scene)).toEqual(scene);
  });
});
