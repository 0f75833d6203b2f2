import { describe, expect, it } from "vitest";
import {
  blockAt,
  blockWindow,
  canvasHeight,
  drawAt,
  keepHeights,
  MAX_LAYOUT_PX,
  MAX_PAINT_PX,
  prefixSums,
  scrollMap,
  step,
  toCanvas,
  toText,
} from "./canvas";
import { chunkText, hasMoreLines } from "./chunks";

describe("prefix sums and blocks", () => {
  const prefix = prefixSums([100, 50, 200, 10]);
  it("sums heights to block tops", () => {
    expect(Array.from(prefix)).toEqual([0, 100, 150, 350, 360]);
  });
  it.each([
    [-5, 0],
    [0, 0],
    [99.9, 0],
    [100, 1],
    [149, 1],
    [150, 2],
    [359, 3],
    [10_000, 3],
  ])("offset %d is in block %d", (y, index) => {
    expect(blockAt(prefix, y)).toBe(index);
  });
  it("renders the blocks the viewport and its margin touch", () => {
    expect(blockWindow(prefix, 120, 20, 0)).toEqual({ first: 1, last: 1 });
    expect(blockWindow(prefix, 120, 20, 40)).toEqual({ first: 0, last: 2 });
    expect(blockWindow(prefix, 355, 100, 0)).toEqual({ first: 3, last: 3 });
  });
});

describe("canvas height", () => {
  it.each([1, 3, 0.5])("stays below the layout limit at zoom %d", (zoom) => {
    const h = canvasHeight(2_000_000 * 21.7, zoom);
    expect(h * zoom).toBeLessThan(MAX_PAINT_PX);
    expect(h * zoom).toBeGreaterThan(MAX_PAINT_PX * 0.99);
  });
  it("is the text's own height when it fits", () => {
    expect(canvasHeight(50_000, 3)).toBe(50_000);
  });
});

describe("scroll mapping", () => {
  // A text ten times taller than its canvas.
  const map = scrollMap(10_000_800, 1_000_800, 800);
  it("maps the scrollbar proportionally, both ends included", () => {
    expect(toText(map, 0)).toBe(0);
    expect(toText(map, 500_000)).toBe(5_000_000);
    expect(toText(map, 1_000_000)).toBe(10_000_000);
    expect(toCanvas(map, 10_000_000)).toBe(1_000_000);
    expect(toCanvas(map, toText(map, 123_456))).toBeCloseTo(123_456);
  });
  it("moves the text 1:1 on a step and clamps at the ends", () => {
    expect(step(map, 5_000_000, 40)).toEqual({ text: 5_000_040, canvas: 500_004 });
    expect(step(map, 20, -40).text).toBe(0);
    expect(step(map, 9_999_990, 1e9)).toEqual({ text: 10_000_000, canvas: 1_000_000 });
  });
  it("is the identity when the text fits its canvas", () => {
    const flat = scrollMap(5000, 5000, 800);
    expect(toText(flat, 1234)).toBe(1234);
    expect(step(flat, 1000, 40)).toEqual({ text: 1040, canvas: 1040 });
  });
  it("draws a text offset where the viewport shows it", () => {
    // Text at 5,000,000 shows at canvas 500,000: a block 100 px below is drawn 100 px below.
    expect(drawAt(5_000_100, 5_000_000, 500_000)).toBe(500_100);
  });
});

describe("hasMoreLines", () => {
  it.each([
    ["1\n2\n", 1, true],
    ["1\n2\n", 2, false],
    ["1\n2", 1, true],
    ["1\n2\n3", 2, true],
    ["", 0, false],
  ])("%j has more than %d lines: %s", (text, count, more) => {
    expect(hasMoreLines(text, count)).toBe(more);
  });
});

describe("canvas reserve", () => {
  it("keeps blocks drawn past the end under the limit", () => {
    const reserve = 180_000;
    expect(canvasHeight(1e9, 3, reserve) * 3 + reserve * 3).toBeLessThan(MAX_PAINT_PX);
  });
});

describe("keepHeights", () => {
  it("keeps measured heights of the blocks an append left alone and estimates the rest", () => {
    const before = chunkText("aaaa\nbbbb\ncc", 5);
    const after = chunkText("aaaa\nbbbb\ncccc\ndd", 5);
    const measured = Float64Array.from([11, 22, 33]);
    const heights = keepHeights({ blocks: before, heights: measured }, after, () => 7);
    // "cc" grew into "cccc\n": estimated again, as is the new last block.
    expect(Array.from(heights)).toEqual([11, 22, 7, 7]);
    expect(Array.from(keepHeights(null, after, () => 7))).toEqual([7, 7, 7, 7]);
  });
});
