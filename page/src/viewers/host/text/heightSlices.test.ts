import { describe, expect, it } from "vitest";
import { keepHeights } from "./canvas";
import { chunkText, estimateHeight } from "./chunks";
import { firstHeights, nextSlice } from "./heightSlices";

const estimate = (block: { text: string }) => estimateHeight(block.text);

/** All heights, the first slice from `near` and the rest slice by slice, and the slices' sizes. */
function sliceAll(
  earlier: Parameters<typeof firstHeights>[0],
  blocks: ReturnType<typeof chunkText>,
  near: number,
  budget: number,
) {
  const { heights, pending } = firstHeights(earlier, blocks, estimate, near, budget);
  const first = Array.from(pending).filter((p) => p === 0).length;
  let from = near;
  for (;;) {
    const slice = nextSlice(blocks, pending, from, budget, estimate);
    if (slice.length === 0) break;
    for (const [i, h] of slice) heights[i] = h;
    from = slice[slice.length - 1][0] + 1;
  }
  return { heights: Array.from(heights), first, pending: Array.from(pending) };
}

const short = Array.from({ length: 3000 }, (_, i) => `line ${i}`).join("\n");
const long = Array.from({ length: 400 }, (_, i) => "x".repeat(i * 7)).join("\n");
const oneLine = "y".repeat(50_000);

describe("block heights in slices", () => {
  it.each([
    ["short lines", short, 0, 300],
    ["short lines from the middle", short, 20, 500],
    ["long lines", long, 3, 1000],
    ["one long line", oneLine, 0, 2048],
    ["a budget under one block", short, 5, 1],
  ])("end with the heights estimated at once: %s", (_, text, near, budget) => {
    const blocks = chunkText(text, 1024);
    const all = sliceAll(null, blocks, near, budget);
    expect(all.heights).toEqual(Array.from(keepHeights(null, blocks, estimate)));
    expect(all.pending.every((p) => p === 0)).toBe(true);
    expect(all.first).toBeGreaterThanOrEqual(1);
  });

  it("estimates the block at the view first and guesses the rest by its height per character", () => {
    const blocks = chunkText(short, 1024);
    const { heights, pending } = firstHeights(null, blocks, estimate, 4, 1);
    expect(pending[4]).toBe(0);
    expect(heights[4]).toBe(estimateHeight(blocks[4].text));
    const perChar = heights[4] / blocks[4].text.length;
    expect(heights[7]).toBe(Math.round(blocks[7].text.length * perChar));
    expect(pending.reduce((a, b) => a + b, 0)).toBe(blocks.length - 1);
  });

  it("keeps measured heights of unchanged blocks and their pending marks on a reload", () => {
    const before = chunkText(short, 1024);
    const earlier = firstHeights(null, before, estimate, 0, 1);
    earlier.heights[0] = 999; // measured
    const after = chunkText(short + "\nmore", 1024);
    const again = firstHeights({ blocks: before, ...earlier }, after, estimate, after.length - 1, 1);
    expect(again.heights[0]).toBe(999);
    expect(again.pending[0]).toBe(0);
    expect(again.pending[1]).toBe(1);
    expect(again.pending[after.length - 1]).toBe(0);
    const all = sliceAll({ blocks: before, ...earlier }, after, after.length - 1, 1);
    expect(all.heights).toEqual(after.map((block, i) => (i === 0 ? 999 : estimateHeight(block.text))));
  });
});
