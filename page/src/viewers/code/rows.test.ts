import { describe, expect, it } from "vitest";
import { BLOCK_CHARS, BLOCK_LINES, blockStarts } from "./lineBlocks";
import { cutLines, rowSpan } from "./rows";

describe("cutLines", () => {
  it("keeps lines as they are when none is too long", () => {
    const lines = ["a", "b".repeat(50), ""];
    expect(cutLines(lines, 50)).toEqual({ text: lines });
  });

  it("cuts long lines into rows, numbered by their line, the rest marked as going on", () => {
    const rows = cutLines(["ab", "x".repeat(12), "cd", "y".repeat(5)], 5);
    expect(rows.text).toEqual(["ab", "xxxxx", "xxxxx", "xx", "cd", "yyyyy"]);
    expect([...rows.cut!.numbers]).toEqual([1, 2, 0, 0, 3, 4]);
    expect([...rows.cut!.firstRow]).toEqual([0, 1, 4, 5]);
    expect([0, 1, 2, 3].map((line) => rowSpan(rows, line))).toEqual([1, 3, 1, 1]);
  });

  it("never splits a surrogate pair, and the rows give the line back whole", () => {
    const line = "abcd\u{1F600}efgh\u{1F600}\u{1F600}ij";
    const rows = cutLines([line], 5);
    expect(rows.text.join("")).toBe(line);
    for (const row of rows.text) expect(row).not.toMatch(/^[\uDC00-\uDFFF]|[\uD800-\uDBFF]$/);
  });
});

describe("blockStarts", () => {
  it.each([
    ["short lines: blocks of BLOCK_LINES", Array(2500).fill("x"), [0, BLOCK_LINES, 2 * BLOCK_LINES, 2500]],
    ["one row", [""], [0, 1]],
    ["long rows end a block by their characters", Array(10).fill("y".repeat(BLOCK_CHARS / 4)), [0, 4, 8, 10]],
  ])("%s", (_, rows, starts) => {
    expect([...blockStarts(rows)]).toEqual(starts);
  });
});
