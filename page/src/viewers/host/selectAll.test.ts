import { describe, expect, it } from "vitest";
import { selectAllStep, type SelectAllInput } from "./selectAll";

const key = (k: string, ctrl = false, ours = true): SelectAllInput => ({
  kind: "key",
  key: k,
  ctrl,
  alt: false,
  meta: false,
  ours,
});

describe("selectAllStep", () => {
  it.each<[string, boolean, SelectAllInput, { selected: boolean; take: boolean; copy: boolean }]>([
    ["Ctrl+A selects", false, key("a", true), { selected: true, take: true, copy: false }],
    ["Ctrl+Shift+A too", false, key("A", true), { selected: true, take: true, copy: false }],
    [
      "Ctrl+A is not taken from a field or another pane",
      false,
      key("a", true, false),
      { selected: false, take: false, copy: false },
    ],
    ["Ctrl+C copies while selected", true, key("c", true), { selected: true, take: true, copy: true }],
    ["Ctrl+C is left alone otherwise", false, key("c", true), { selected: false, take: false, copy: false }],
    ["Ctrl alone keeps the state", true, key("Control", true), { selected: true, take: false, copy: false }],
    ["another key ends it", true, key("ArrowDown"), { selected: false, take: false, copy: false }],
    ["a plain a ends it", true, key("a"), { selected: false, take: false, copy: false }],
    ["a click ends it", true, { kind: "pointer" }, { selected: false, take: false, copy: false }],
  ])("%s", (_, selected, input, expected) => {
    expect(selectAllStep(selected, input)).toEqual(expected);
  });
});
