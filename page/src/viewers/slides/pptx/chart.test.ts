import { describe, expect, it } from "vitest";
import { barRects, chartAxis, chartPalette, drawSlideChart, pieSlices, seriesValues } from "./chart";

describe("pie", () => {
  it("draws 1, 1, 2 as quarter, quarter and half from 12 o'clock", () => {
    const [a, b, c] = pieSlices([1, 1, 2]);
    expect([a.end, b.end, c.end]).toEqual([
      { x: 340, y: 150 },
      { x: 200, y: 290 },
      { x: 200, y: 10 },
    ]);
    expect(a.start).toEqual({ x: 200, y: 10 });
    expect(c.large).toBe(false);
  });

  it.each([
    [[5], 1, true],
    [[0, 0], 2, false],
    [[-3, 2], 2, true],
  ])("%j → %s slices, a full circle: %s", (values, n, circle) => {
    const slices = pieSlices(values);
    expect(slices).toHaveLength(n);
    expect(slices.some((s) => s.circle)).toBe(circle);
    for (const s of slices) expect(s.d ?? "").not.toContain("NaN");
  });

  it("draws a whole pie as a circle and a doughnut's hole", () => {
    const el = drawSlideChart({ type: "chart", chartType: "doughnutChart", data: [{ values: [{ x: "0", y: 5 }] }] });
    const circles = Array.from(el.querySelectorAll("circle")).map((c) => [c.getAttribute("r"), c.getAttribute("fill")]);
    expect(circles).toEqual([
      ["140", "#4472C4"],
      ["70", "#fff"],
    ]);
  });
});

describe("bars, areas and lines", () => {
  it("hangs a negative bar below the baseline", () => {
    const { y } = chartAxis([[3, -2, 5]]);
    expect(y(0)).toBeCloseTo(205.71, 2);
    const [bars] = barRects([[3, -2, 5]]);
    expect(bars[1].y).toBeCloseTo(205.71, 2);
    expect(bars[1].height).toBeCloseTo(74.29, 2);
    expect(bars.map((b) => b.x)).toEqual([38, 158, 278]);
    expect(bars[0].width).toBeCloseTo(84, 6);
    expect(barRects([[1], [2]])[0][0].width).toBeCloseTo(126, 6);
    expect(
      barRects([
        [1, 2, 3],
        [2, 3, 4],
      ])[0][0].width,
    ).toBeCloseTo(42, 6);
  });

  it("counts values that are not finite as 0", () => {
    expect(
      seriesValues({
        values: [
          { x: "0", y: NaN },
          { x: "1", y: 2 },
        ],
      }),
    ).toEqual([0, 2]);
    const el = drawSlideChart({ type: "chart", chartType: "lineChart", data: [{ values: [{ y: NaN }, { y: 2 }] }] });
    expect(el.innerHTML).not.toContain("NaN");
    expect(el.querySelector("polyline")!.getAttribute("stroke-width")).toBe("3");
  });

  it("closes an area at the baseline", () => {
    const el = drawSlideChart({ type: "chart", chartType: "areaChart", data: [{ values: [{ y: 1 }, { y: 3 }] }] });
    const points = el.querySelector("polygon")!.getAttribute("points")!.split(" ");
    expect(points[0]).toBe("110,280");
    expect(points[points.length - 1]).toBe("290,280");
  });

  it.each([
    ["scatterChart", [{ values: [{ y: 1 }] }]],
    ["barChart", []],
  ])("shows %s with %j as the placeholder", (chartType, data) => {
    expect(drawSlideChart({ type: "chart", chartType, data }).textContent).toBe("Chart");
  });
});

describe("palette", () => {
  it("cycles the chart's colours and falls back to the defaults", () => {
    const el = drawSlideChart({
      type: "chart",
      chartType: "pieChart",
      colors: ["#111111", "#222222", "#333333"],
      data: [{ values: [1, 1, 1, 1, 1].map((y) => ({ y })) }],
    });
    expect(Array.from(el.querySelectorAll("path")).map((p) => p.getAttribute("fill"))).toEqual([
      "#111111",
      "#222222",
      "#333333",
      "#111111",
      "#222222",
    ]);
    expect(chartPalette([])[0]).toBe("#4472C4");
    expect(chartPalette([undefined])).toHaveLength(6);
  });
});
