import { describe, expect, it } from "vitest";
import type { DocumentInfo } from "../../viewers/types";
import { nextKept, noneKept, type Kept } from "./keptDocuments";

const doc = (path: string, modified = 1): DocumentInfo => ({
  path,
  name: path,
  ext: "txt",
  size: 1,
  modified,
  isText: true,
});
const paths = (k: Kept) => k.slots.map((d) => d.path);

function show(order: string[], open = ["a", "b", "c", "d", "e"].map((p) => doc(p))): Kept {
  let kept = noneKept;
  for (const p of order) kept = nextKept(kept, open.find((d) => d.path === p) ?? null, open);
  return kept;
}

describe("nextKept", () => {
  it.each([
    { order: ["a"], slots: ["a"], recency: ["a"] },
    { order: ["a", "b", "a"], slots: ["a", "b"], recency: ["a", "b"] },
    // The oldest is replaced in its own slot: nothing else moves.
    { order: ["a", "b", "c", "d"], slots: ["d", "b", "c"], recency: ["d", "c", "b"] },
    { order: ["a", "b", "c", "a", "d"], slots: ["a", "d", "c"], recency: ["d", "a", "c"] },
  ])("shown $order keeps $slots", ({ order, slots, recency }) => {
    const kept = show(order);
    expect(paths(kept)).toEqual(slots);
    expect(kept.recency).toEqual(recency);
  });

  it("drops a closed document and takes the newest facts of the others", () => {
    const kept = show(["a", "b", "c"]);
    const open = [doc("a", 5), doc("c")];
    const next = nextKept(kept, open[1], open);
    expect(paths(next)).toEqual(["a", "c"]);
    expect(next.slots[0].modified).toBe(5);
    expect(next.recency).toEqual(["c", "a"]);
  });

  it("keeps nothing more when the pane is emptied, and answers the same object when nothing changed", () => {
    const kept = show(["a", "b"]);
    const open = [doc("a"), doc("b")];
    expect(nextKept(kept, null, [])).toEqual(noneKept);
    const same = nextKept(kept, kept.slots[1], kept.slots);
    expect(nextKept(same, same.slots[1], same.slots)).toBe(same);
    expect(paths(nextKept(kept, null, open))).toEqual(["a", "b"]);
  });
});
