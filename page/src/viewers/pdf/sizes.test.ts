import { describe, expect, it } from "vitest";
import { allSizes } from "./sizes";

// Page n (one-based) is n points wide; the pages in `broken` cannot be read.
function fakePdf(numPages: number, broken: number[] = []) {
  const asked: number[] = [];
  return {
    asked,
    numPages,
    getPage: async (n: number) => {
      asked.push(n);
      if (broken.includes(n)) throw new Error("bad page");
      return { getViewport: () => ({ width: n, height: 2 * n }) };
    },
  };
}

describe("allSizes", () => {
  const first = { w: 1, h: 2 };

  it("reads every page after the first, over several batches, in page order", async () => {
    const pdf = fakePdf(150, [70]);
    const sizes = await allSizes(pdf as never, first, () => true);
    expect(sizes).toHaveLength(150);
    expect(sizes[149]).toEqual({ w: 150, h: 300 });
    expect(sizes[68]).toEqual({ w: 69, h: 138 });
    // An unreadable page keeps the first page's size.
    expect(sizes[69]).toEqual(first);
    expect(pdf.asked).not.toContain(1);
  });

  it("stops between batches once no longer wanted", async () => {
    const pdf = fakePdf(1000);
    let batches = 0;
    await allSizes(pdf as never, first, () => batches++ < 2);
    expect(pdf.asked.length).toBeGreaterThan(0);
    expect(pdf.asked.length).toBeLessThan(200);
  });
});
