import { describe, expect, it } from "vitest";
import { filterWords, nameMatches } from "./filter";
import {
  groupColours,
  groupId,
  moveToGroup,
  newGroup,
  removeFromGroups,
  setPinned,
  type DocumentGroup,
} from "./groups";

const group = (id: string, color: string, paths: string[] = ["/x"]): DocumentGroup => ({
  id,
  name: id,
  color,
  folded: false,
  paths,
});
const colours = groupColours.map((c) => c.id);
const covering = (n: number) => Array.from({ length: n }, (_, i) => group(`g${i}`, colours[i % 7]));

describe("newGroup's colour", () => {
  it.each([
    ["no groups", [], "purple"],
    ["purple and teal", [group("a", "purple"), group("b", "teal")], "coral"],
    ["7 groups covering all colours", covering(7), "purple"],
    ["8 groups covering all colours", covering(8), "teal"],
    ["7 groups, all purple", Array.from({ length: 7 }, (_, i) => group(`p${i}`, "purple")), "teal"],
    ["a colour id not in the table", [group("a", "mauve")], "purple"],
  ])("%s: %s", (_, groups, colour) => {
    const made = newGroup(groups, ["/a"]);
    expect(made).toMatchObject({ name: "New group", folded: false, paths: ["/a"], color: colour });
  });

  it("makes ids of the form g<ms>-<n> that never clash with an existing one", () => {
    const first = groupId([], 5);
    expect(first).toMatch(/^g5-\d+$/);
    const n = Number(first.split("-")[1]);
    const taken = [group(`g5-${n + 1}`, "teal"), group(`g5-${n + 2}`, "teal")];
    expect(groupId(taken, 5)).toBe(`g5-${n + 3}`);
  });
});

describe("pins and group moves", () => {
  it.each([
    {
      op: "pin B, with G = [B]",
      run: () => setPinned({ pins: ["/A"], groups: [group("G", "teal", ["/B"])] }, "/B", true),
      expected: { pins: ["/A", "/B"], groups: [] },
    },
    {
      op: "pin A, with pins [A, B]",
      run: () => setPinned({ pins: ["/A", "/B"], groups: [] }, "/A", true),
      expected: { pins: ["/B", "/A"], groups: [] },
    },
    {
      op: "unpin A",
      run: () => setPinned({ pins: ["/A", "/B"], groups: [] }, "/A", false),
      expected: { pins: ["/B"], groups: [] },
    },
    {
      op: "move A to G2, with G1 = [A], G2 = [D]",
      run: () =>
        moveToGroup({ pins: [], groups: [group("G1", "teal", ["/A"]), group("G2", "pink", ["/D"])] }, "/A", "G2")
          .arrangement,
      expected: { pins: [], groups: [group("G2", "pink", ["/D", "/A"])] },
    },
  ])("$op", ({ run, expected }) => {
    expect(run()).toEqual(expected);
  });

  it("moves a pinned path into a new group of its own and names that group for renaming", () => {
    const before = { pins: ["/A"], groups: [group("G1", "purple", ["/A", "/C"])] };
    const { arrangement, created } = moveToGroup(before, "/A", null);
    expect(arrangement.pins).toEqual([]);
    expect(arrangement.groups.map((g) => [g.id === created ? "new" : g.id, g.color, g.paths])).toEqual([
      ["G1", "purple", ["/C"]],
      ["new", "teal", ["/A"]],
    ]);
  });

  it("removeFromGroups drops the paths and the groups left empty", () => {
    const groups = [group("G1", "teal", ["/A"]), group("G2", "pink", ["/C", "/D"])];
    expect(removeFromGroups(groups, ["/A", "/C"])).toEqual([group("G2", "pink", ["/D"])]);
  });
});

describe("filter words against notes.txt in a/", () => {
  it.each([
    ["no te", true],
    ["TE NO", true],
    ["  notes  ", true],
    ["notes xyz", false],
    ["a", false],
    ["", true],
    ["   ", true],
  ])("%j matches: %s", (text, match) => {
    expect(nameMatches("notes.txt", filterWords(text))).toBe(match);
  });
});
