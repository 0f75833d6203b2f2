import { describe, expect, it } from "vitest";
import { computeLayout, measure, pageAt, pageOffset, pixelRatio, placeOffset, sameWindow } from "./layout";

const letter = { w: 612, h: 792 };

describe("layout", () => {
  it.each([
    ["no desk width: zoom alone", 0, [letter], 1.5, 1.5],
    ["fits the widest page to the desk, at most 980 px", 1028, [letter, { w: 300, h: 400 }], 2, (980 / 612) * 2],
    ["narrower desk", 660, [letter], 1, 1],
    ["never below a tenth", 1028, [{ w: 50_000, h: 100 }], 1, 0.1],
  ])("%s", (_, width, sizes, zoom, scale) => {
    expect(computeLayout(sizes, width, zoom).scale).toBeCloseTo(scale, 10);
  });

  it("stacks pages with edges and gaps", () => {
    const sizes = [
      { w: 612, h: 792 },
      { w: 612, h: 792 },
      { w: 400, h: 200 },
    ];
    const layout = computeLayout(sizes, 0, 1);
    expect(layout.tops).toEqual([24, 24 + 792 + 16, 24 + 2 * (792 + 16)]);
    expect(layout.heights).toEqual([792, 792, 200]);
    expect(layout.height).toBe(layout.tops[2] + 200 + 24);
    expect(layout.width).toBe(612 + 48);
  });

  it("caps the scale so that the last of 10,000 pages stays reachable", () => {
    const layout = computeLayout(Array(10_000).fill(letter), 1028, 3);
    expect(layout.scale).toBeLessThan((980 / 612) * 3);
    expect(layout.height).toBeLessThanOrEqual(33_554_000);
  });

  it("lays out a million pages without running out of stack", () => {
    const sizes = Array(1_000_000).fill(letter);
    sizes[999_999] = { w: 1224, h: 792 };
    const layout = computeLayout(sizes, 0, 1);
    expect(layout.width).toBe(Math.round(1224 * layout.scale) + 48);
  });
});

describe("pageAt", () => {
  const tops = [24, 832, 1640];
  it.each([
    [0, 0],
    [831 - 8, 0],
    [832 - 8, 1],
    [1640, 2],
    [1e9, 2],
  ])("y %d → page %d", (y, page) => expect(pageAt(tops, y)).toBe(page));
});

describe("measure and places", () => {
  const sizes = [...Array(9).fill(letter), { w: 612, h: 200 }];
  const layout = computeLayout(sizes, 0, 1);

  it("takes the last page as current when scrolled to the bottom, however short", () => {
    const v = 900;
    const t = layout.height - v;
    const m = measure(layout, t, v, layout.height);
    expect(m.current).toBe(9);
    expect(measure(layout, t - 50, v, layout.height).current).toBe(8);
  });

  it("measures the place under the top edge and the page window", () => {
    const t = layout.tops[4] + 396;
    const m = measure(layout, t, 800, layout.height);
    expect(m.place).toEqual({ page: 4, frac: 0.5 });
    expect(m.window).toEqual({
      first: pageAt(layout.tops, t - 800),
      last: pageAt(layout.tops, t + 1600),
      keepFirst: 1,
      keepLast: 8,
    });
    expect(sameWindow(m.window, { ...m.window })).toBe(true);
    for (const key of ["first", "last", "keepFirst", "keepLast"] as const)
      expect(sameWindow(m.window, { ...m.window, [key]: m.window[key] + 1 })).toBe(false);
  });

  it("restores places: the default to the top, a page past the end to the last", () => {
    expect(placeOffset(layout, { page: 0, frac: -1 })).toBe(0);
    expect(placeOffset(layout, { page: 40, frac: 0 })).toBe(layout.tops[9]);
    expect(placeOffset(layout, { page: 2, frac: 0.25 })).toBe(layout.tops[2] + 198);
  });

  it("keeps the spot under the top edge across a zoom step", () => {
    const zoomed = computeLayout(sizes, 0, 2);
    const before = measure(layout, layout.tops[3] + 300, 800, layout.height).place;
    const after = measure(zoomed, placeOffset(zoomed, before), 800, zoomed.height).place;
    expect(after.page).toBe(3);
    expect(after.frac).toBeCloseTo(before.frac, 2);
  });

  it("goes to a page with half a gap above it, clamped to the document", () => {
    expect(pageOffset(layout, 3)).toBe(layout.tops[3] - 8);
    expect(pageOffset(layout, 3, 0.5)).toBe(layout.tops[3] + 396);
    expect(pageOffset(layout, -1)).toBe(layout.tops[0] - 8);
    expect(pageOffset(layout, 99)).toBe(layout.tops[9] - 8);
  });
});

describe("pixelRatio", () => {
  it("follows the screen on ordinary pages", () => {
    expect(pixelRatio(2, 612, 792)).toBe(2);
    expect(pixelRatio(undefined, 612, 792)).toBe(1);
  });
  it("keeps a canvas under 16 M pixels", () => {
    const w = 612 * 3;
    const h = 30_600 * 3;
    const ratio = pixelRatio(2, w, h);
    expect(w * h * ratio * ratio).toBeLessThanOrEqual(16_000_000 * (1 + 1e-12));
  });
});
