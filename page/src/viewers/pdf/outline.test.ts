import { describe, expect, it } from "vitest";
import { currentEntry, flattenOutline, withPages } from "./outline";

interface Node {
  title: string;
  dest: unknown;
  items: Node[];
}

// 10 chapters × 10 sections × 50 paragraphs: 5,110 entries three deep.
function bigOutline(): Node[] {
  const node = (title: string, items: Node[] = []): Node => ({ title, dest: title, items });
  return Array.from({ length: 10 }, (_, c) =>
    node(
      `c${c}`,
      Array.from({ length: 10 }, (_, s) =>
        node(
          `c${c}s${s}`,
          Array.from({ length: 50 }, (_, p) => node(`c${c}s${s}p${p}`)),
        ),
      ),
    ),
  );
}

describe("flattenOutline", () => {
  it("walks depth-first in document order and stops at 3,000 entries", () => {
    const items = flattenOutline(bigOutline());
    expect(items).toHaveLength(3000);
    expect(items.slice(0, 4).map((i) => [i.title, i.depth])).toEqual([
      ["c0", 0],
      ["c0s0", 1],
      ["c0s0p0", 2],
      ["c0s0p1", 2],
    ]);
    expect(items[52]).toEqual({ title: "c0s1", depth: 1, target: "c0s1" });
    // 511 entries per chapter, 51 per section: the 3,000th is deep inside chapter 5.
    expect(items[2999].title).toBe("c5s8p34");
  });

  it("tolerates a missing outline and missing titles", () => {
    expect(flattenOutline(null)).toEqual([]);
    expect(flattenOutline([{ dest: null }])).toEqual([{ title: "", depth: 0, target: null }]);
  });
});

describe("withPages and currentEntry", () => {
  it("keeps entries whose page fails, without a page", async () => {
    const items = flattenOutline([
      { title: "a", dest: 0 },
      { title: "b", dest: "broken" },
      { title: "c", dest: "unusable" },
      { title: "d", dest: 5 },
    ]);
    const pages = await withPages(items, async (target) => {
      if (target === "broken") throw new Error("no such destination");
      return typeof target === "number" ? target : null;
    });
    expect(pages.map((i) => i.page)).toEqual([0, undefined, undefined, 5]);
    expect("page" in pages[1]).toBe(false);
  });

  // Entry 2 has no page and is never current; entries 3 and 4 share page 5.
  const items = [{ page: 0 }, { page: 3 }, {}, { page: 5 }, { page: 5 }, { page: 9 }].map((p, i) => ({
    title: `${i}`,
    depth: 0,
    ...p,
  }));
  it.each([
    [0, 0],
    [4, 1],
    [5, 4],
    [99, 5],
  ])("on page %d the current entry is %d", (page, index) => {
    expect(currentEntry(items, page)).toBe(index);
  });

  it("has no current entry before the first known page", () => {
    expect(currentEntry([{ title: "a", depth: 0, page: 3 }], 1)).toBeUndefined();
  });
});
