import { describe, expect, it } from "vitest";
import { isSession, type SavedSession } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import { mergeRestore, missingText, pathsToStat } from "./restore";

const doc = (path: string): DocumentInfo => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext: "txt",
  size: 1,
  modified: 1,
  isText: true,
});
const group = (id: string, paths: string[], folded: unknown = false) => ({
  id,
  name: id,
  color: "teal",
  folded,
  paths,
});
const valid = { paths: ["/a"], pins: ["/a"], groups: [group("g1", ["/a"])] };

describe("isSession", () => {
  it.each([
    ["null", null, false],
    ["paths as text", { ...valid, paths: "a" }, false],
    ["a number in pins", { ...valid, pins: [1] }, false],
    ["a group without color", { ...valid, groups: [{ id: "g", name: "n", paths: [] }] }, false],
    ["a number in a group's paths", { ...valid, groups: [group("g", [1 as unknown as string])] }, false],
    ['folded: "x"', { ...valid, groups: [group("g", ["/a"], "x")] }, true],
    ["a valid record", valid, true],
  ])("%s: %s", (_, value, accepted) => {
    expect(isSession(value)).toBe(accepted);
  });
});

describe("mergeRestore", () => {
  const A = "/f/A";
  const B = "/f/B";
  const C = "/f/C";
  const D = "/f/D";
  const X = "/f/X";
  const session = (s: Partial<SavedSession>): SavedSession => ({ paths: [], pins: [], groups: [], ...s });
  const run = (saved: SavedSession, found: string[], open: string[] = [], focusedEmpty = true) => {
    const answers = new Map(
      pathsToStat(saved)
        .filter((p) => found.includes(p))
        .map((p) => [p, doc(p)] as const),
    );
    const r = mergeRestore(saved, answers, { documents: open.map(doc), pins: [], groups: [] }, focusedEmpty);
    return { ...r, documents: r.documents.map((d) => d.path) };
  };

  it.each([
    {
      saved: session({ paths: [A, B, C] }),
      found: [A, C],
      expected: { documents: [A, C], missing: 1, show: A },
    },
    { saved: session({ paths: [A, B], pins: [B] }), found: [A, B], expected: { show: B, pins: [B] } },
    {
      saved: session({ paths: [A, B] }),
      found: [A, B],
      open: [X],
      focusedEmpty: false,
      expected: { documents: [A, B, X], show: null },
    },
    { saved: session({ paths: [A, B, C], groups: [group("g", [B, C])] }), found: [A], expected: { groups: [] } },
    { saved: session({ paths: [A, B, C] }), found: [C], expected: { missing: 2 } },
    {
      saved: session({ paths: [A] }),
      found: [],
      expected: { documents: [], pins: [], groups: [], missing: 1, show: null },
    },
    {
      saved: session({ paths: [A, A, "rel.txt"], pins: [A], groups: [group("G", [A])] }),
      found: [A, "rel.txt"],
      expected: { documents: [A], pins: [A], groups: [], missing: 1 },
    },
    {
      saved: session({
        paths: [B, C, D],
        groups: [group("g1", [B]), group("g1", [C]), group("g2", [D]), group("g3", [D])],
      }),
      found: [B, C, D],
      expected: { groups: [group("g1", [B]), group("g2", [D])] },
    },
  ])("$saved.paths found $found", ({ saved, found, open, focusedEmpty, expected }) => {
    expect(run(saved, found, open, focusedEmpty)).toMatchObject(expected);
  });

  it("takes folded as folded === true", () => {
    const saved = session({ paths: [A, B], groups: [group("g1", [A], "x"), group("g2", [B], true)] });
    expect(run(saved, [A, B]).groups.map((g) => g.folded)).toEqual([false, true]);
  });

  it("never asks about a relative path or one path twice", () => {
    expect(pathsToStat(session({ paths: [A, "rel.txt", A, "C:\\w\\x.txt"] }))).toEqual([A, "C:\\w\\x.txt"]);
  });

  it.each([
    [1, "1 saved file couldn't be found. It may have moved."],
    [2, "2 saved files couldn't be found. They may have moved."],
  ])("%i missing reads %j", (n, text) => {
    expect(missingText(n)).toBe(text);
  });
});
