import { describe, expect, it } from "vitest";
import { diagramScale } from "./fit";
import { diagramSize, renderDiagram } from "./render";

const svgRoot = (attributes: string) =>
  new DOMParser().parseFromString(`<svg xmlns="http://www.w3.org/2000/svg" ${attributes}/>`, "image/svg+xml")
    .documentElement;

const svgOf = (url: string) => atob(url.slice("data:image/svg+xml;base64,".length));

describe("diagram size", () => {
  it.each([
    ['viewBox="0 0 100 50"', 100, 50],
    ['viewBox="0,0,100,50"', 100, 50],
    ['viewBox="0 6.7541458537156984e-15 600 4e2"', 600, 400],
    ['viewBox="0 0 62" width="62pt" height="116pt"', 62, 116],
    ['viewBox="0 0 0 50" width="30" height="40"', 30, 40],
    ['width="100%" height="0"', 800, 600],
    ["", 800, 600],
  ])("%s gives %d × %d", (attributes, width, height) => {
    expect(diagramSize(svgRoot(attributes))).toEqual({ width, height });
  });

  it.each([
    [null, 1000, 1, 1],
    [{ width: 548, height: 1000 }, 1000, 1, 0.5],
    [{ width: 2048, height: 2048 }, 100, 2, 2],
    [{ width: 60, height: 60 }, 10000, 1, 0.02],
  ])("fits into %j (width %d, zoom %d) at %d", (view, width, zoom, scale) => {
    expect(diagramScale(view, { width, height: 100 }, zoom)).toBeCloseTo(scale);
  });
});

describe("renderDiagram", () => {
  it("gives a sized picture without style, with the SVG namespace", async () => {
    const drawn = await renderDiagram(
      JSON.stringify({ elements: [{ type: "rectangle", x: 0, y: 0, width: 52, height: 2 }] }),
      "excalidraw",
    );
    expect(drawn).toMatchObject({ width: 100, height: 50 });
    expect(svgOf(drawn.url)).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"[^>]* width="100" height="50"/);
  });

  it("draws a Graphviz graph with its size set and no style", async () => {
    const drawn = await renderDiagram("digraph { a -> b }", "gv");
    const root = new DOMParser().parseFromString(svgOf(drawn.url), "image/svg+xml").documentElement;
    expect(root.localName).toBe("svg");
    expect([root.getAttribute("width"), root.getAttribute("height")]).toEqual([
      String(drawn.width),
      String(drawn.height),
    ]);
    expect(drawn.width).toBeGreaterThan(0);
    expect(root.hasAttribute("style")).toBe(false);
  });

  it("fails with Graphviz's message", async () => {
    await expect(renderDiagram("digraph { a -> }", "dot")).rejects.toThrow("syntax error in line 1 near '}'");
  });
});
