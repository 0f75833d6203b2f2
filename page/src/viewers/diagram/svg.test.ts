import { describe, expect, it } from "vitest";
import { svgArrowhead, svgColour, svgElement, svgFrame, svgText } from "./svg";

const root = () => svgFrame(0, 0, 10, 10, 0);

describe("svgColour", () => {
  it.each(["#abc", "#abcd", "#a1b2c3", "#a1b2c3d4", "red", "rgb(1, 2, 3)", "rgba(1,2,3,.5)", "hsl(120deg, 50%, 50%)"])(
    "keeps %s",
    (value) => expect(svgColour(value, "F")).toBe(value),
  );

  it("trims what it keeps", () => expect(svgColour(" #fff ", "F")).toBe("#fff"));

  it.each(["#ab", "#abcdefabc", "red1", "url(#x)", "none", "transparent", "", 12, "rgb(1,2,3);fill:url(#x)"])(
    "falls back for %j",
    (value) => expect(svgColour(value, "F")).toBe("F"),
  );
});

describe("svg building", () => {
  it("leaves out attributes that are absent, empty or not finite", () => {
    const rect = svgElement(root(), "rect", { x: 1, y: NaN, rx: undefined, fill: "", stroke: null, width: 0 });
    expect([...rect.attributes].map((a) => `${a.name}=${a.value}`)).toEqual(["x=1", "width=0"]);
  });

  it("writes text as one tspan a line, an empty line as a space", () => {
    const text = svgText(root(), "a\n\nc", 5, 7, 10, "middle");
    const spans = [...text.children];
    expect(spans.map((s) => s.textContent)).toEqual(["a", " ", "c"]);
    expect(spans.map((s) => s.getAttribute("dy"))).toEqual(["0", "12.5", "12.5"]);
    expect(spans.every((s) => s.getAttribute("x") === "5")).toBe(true);
    expect(text.getAttribute("text-anchor")).toBe("middle");
  });

  it("puts an arrowhead's tip at `to` and its corners size back, turned by ±0.45 rad", () => {
    const head = svgArrowhead(root(), { x: 0, y: 0 }, { x: 10, y: 0 }, 9, "#f00");
    const [tip, a, b] = head
      .getAttribute("points")!
      .split(" ")
      .map((p) => p.split(",").map(Number));
    expect(tip).toEqual([10, 0]);
    for (const [corner, turn] of [
      [a, 0.45],
      [b, -0.45],
    ] as const) {
      expect(corner[0]).toBeCloseTo(10 - 9 * Math.cos(turn));
      expect(corner[1]).toBeCloseTo(-9 * Math.sin(turn));
    }
    expect(head.getAttribute("fill")).toBe("#f00");
  });

  it("frames bounds with padding and a background, at least one unit large", () => {
    const frame = svgFrame(10, 20, 30, 25, 5, "#eee");
    expect(frame.getAttribute("viewBox")).toBe("5 15 30 15");
    expect(frame.firstElementChild?.getAttribute("fill")).toBe("#eee");
    const dot = svgFrame(3, 3, 3, 3, 0);
    expect([dot.getAttribute("width"), dot.getAttribute("height")]).toEqual(["1", "1"]);
  });
});
