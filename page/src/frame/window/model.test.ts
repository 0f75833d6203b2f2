import { describe, expect, it } from "vitest";
import type { DocumentInfo } from "../../viewers/types";
import { clearBannerSetBefore, dismissBanner, noBanner, setBanner } from "./banner";
import { closeDocuments, upsertDocument, type FrameState } from "./documents";
import { fileName, shownName } from "./fileName";
import { showBeside, showPath, toggleSplit, type PaneState } from "./panes";
import { mergeRecent } from "./recent";

const doc = (path: string, modified = 1): DocumentInfo => ({
  path,
  name: fileName(path),
  ext: "txt",
  size: 1,
  modified,
  isText: true,
});
const docs = (...paths: string[]) => paths.map((p) => doc(p));

// Pane states written as the paths they show, the focused one marked with "*".
const panes = (...shown: (string | null)[]): PaneState => {
  const focus = Math.max(
    0,
    shown.findIndex((p) => p?.startsWith("*")),
  );
  return { panes: shown.map((p, id) => ({ id, path: p?.replace("*", "") || null, zoom: 1 })), focus };
};
const view = (s: PaneState) => s.panes.map((p, i) => (i === s.focus ? "*" : "") + (p.path ?? "-"));

function expectNoPathTwice(s: PaneState) {
  const shown = s.panes.map((p) => p.path).filter((p) => p !== null);
  expect(new Set(shown).size).toBe(shown.length);
}

describe("showing a path", () => {
  it.each([
    ["empty pane takes it", showPath, panes("*"), "A", ["*A"]],
    ["focused pane takes it", showPath, panes("*A", "B"), "C", ["*C", "B"]],
    ["a pane showing it gets focus", showPath, panes("*A", "B"), "B", ["A", "*B"]],
    ["beside adds a pane with one", showBeside, panes("*A"), "B", ["A", "*B"]],
    ["beside of the focused path changes nothing", showBeside, panes("*A"), "A", ["*A"]],
    ["beside goes into the other pane", showBeside, panes("*A", "B"), "C", ["A", "*C"]],
    ["beside of the other pane's path focuses it", showBeside, panes("A", "*B"), "A", ["*A", "B"]],
  ])("%s", (_, fn, state, path, expected) => {
    const next = fn(state, path);
    expect(view(next)).toEqual(expected);
    expectNoPathTwice(next);
  });

  it("beside copies the first pane's zoom into the new pane", () => {
    const state: PaneState = { panes: [{ id: 0, path: "A", zoom: 1.5 }], focus: 0 };
    expect(showBeside(state, "B").panes[1]).toMatchObject({ path: "B", zoom: 1.5 });
  });
});

describe("toggleSplit", () => {
  it.each([
    ["one document adds an empty pane", panes("*A"), docs("A"), ["A", "*-"]],
    ["B shown of A, B, C adds C", panes("*B"), docs("A", "B", "C"), ["B", "*C"]],
    ["C shown of A, B, C adds A", panes("*C"), docs("A", "B", "C"), ["C", "*A"]],
    ["two panes keep the focused one", panes("A", "*B"), docs("A", "B"), ["*B"]],
  ])("%s", (_, state, list, expected) => {
    const next = toggleSplit(state, list);
    expect(view(next)).toEqual(expected);
    expectNoPathTwice(next);
  });
});

describe("closing documents", () => {
  const frame = (list: string[], state: PaneState): FrameState => ({ documents: docs(...list), panes: state });
  it.each([
    ["the only document leaves an empty pane", ["A"], panes("*A"), ["A"], [], ["*-"]],
    ["the shown one shows the one after it", ["A", "B", "C"], panes("*B"), ["B"], ["A", "C"], ["*C"]],
    ["the last one shows the one before it", ["A", "B", "C"], panes("*C"), ["C"], ["A", "B"], ["*B"]],
    ["a hidden one leaves the pane alone", ["A", "B"], panes("*A"), ["B"], ["A"], ["*A"]],
    [
      "A of A, B, C with two panes takes C, not the shown B",
      ["A", "B", "C"],
      panes("*A", "B"),
      ["A"],
      ["B", "C"],
      ["*C", "B"],
    ],
    ["A of A, B with two panes drops A's pane", ["A", "B"], panes("A", "*B"), ["A"], ["B"], ["*B"]],
    ["B of A, B with two panes focuses the pane that stays", ["A", "B"], panes("A", "*B"), ["B"], ["A"], ["*A"]],
    ["several in one call", ["A", "B", "C", "D"], panes("*A", "B"), ["A", "C"], ["B", "D"], ["*D", "B"]],
    ["a path that is not open is skipped", ["A"], panes("*A"), ["X"], ["A"], ["*A"]],
  ])("%s", (_, list, state, closed, left, expected) => {
    const next = closeDocuments(frame(list, state), closed);
    expect(next.documents.map((d) => d.path)).toEqual(left);
    expect(view(next.panes)).toEqual(expected);
    expectNoPathTwice(next.panes);
  });

  it("keeps pane ids, so the pane that stays keeps its viewer", () => {
    const next = closeDocuments(
      frame(["A", "B"], {
        panes: [
          { id: 7, path: "A", zoom: 1 },
          { id: 9, path: "B", zoom: 2 },
        ],
        focus: 1,
      }),
      ["A"],
    );
    expect(next.panes.panes).toEqual([{ id: 9, path: "B", zoom: 2 }]);
  });
});

describe("document records", () => {
  it("a record with the same path replaces the old one in place", () => {
    const list = upsertDocument(docs("A", "B"), doc("A", 5));
    expect(list.map((d) => [d.path, d.modified])).toEqual([
      ["A", 5],
      ["B", 1],
    ]);
    expect(upsertDocument(list, doc("C")).map((d) => d.path)).toEqual(["A", "B", "C"]);
  });
});

describe("recent files", () => {
  const old = Array.from({ length: 20 }, (_, i) => `/r${i}`);
  it.each([
    ["opened paths go first in order", ["/a", "/b"], ["/x"], ["/a", "/b", "/x"]],
    ["a reopened entry moves to the head", ["/x"], ["/a", "/x", "/b"], ["/x", "/a", "/b"]],
    ["the same path twice in one call stays once", ["/a", "/a"], [], ["/a"]],
    ["a 21st path pushes the oldest out", ["/new"], old, ["/new", ...old.slice(0, 19)]],
  ])("%s", (_, opened, previous, expected) => {
    expect(mergeRecent(opened, previous)).toEqual(expected);
  });
});

describe("banner rule", () => {
  it("a success clears an earlier call's banner but not one set since the call began", () => {
    const earlier = setBanner(noBanner, "old.txt: gone");
    const since = earlier.seq;
    expect(clearBannerSetBefore(earlier, since).text).toBeNull();
    const own = setBanner(earlier, "bad.txt: gone");
    expect(clearBannerSetBefore(own, since).text).toBe("bad.txt: gone");
    expect(dismissBanner(own).text).toBeNull();
  });
});

describe("fileName", () => {
  it.each([
    ["/a/b.txt", "b.txt"],
    ["C:\\x\\y.txt", "y.txt"],
    ["/a/b/", "/a/b/"],
    ["plain", "plain"],
  ])("%s gives %s", (path, name) => {
    expect(fileName(path)).toBe(name);
  });
});

describe("shownName", () => {
  it.each([
    ["invoice-\u202Efdp.txt", "invoice-<U+202E>fdp.txt"],
    ["\u202A\u202B\u202C\u202D", "<U+202A><U+202B><U+202C><U+202D>"],
    ["a\u2066b\u2067c\u2068d\u2069", "a<U+2066>b<U+2067>c<U+2068>d<U+2069>"],
    ["\u200Ex\u200F\u061C", "<U+200E>x<U+200F><U+061C>"],
    ["/home/ann/\u202Egnp.exe", "/home/ann/<U+202E>gnp.exe"],
    ["\u05E9\u05DC\u05D5\u05DD.txt", "\u05E9\u05DC\u05D5\u05DD.txt"],
    ["plain.txt", "plain.txt"],
  ])("%j shows as %j", (name, shown) => {
    expect(shownName(name)).toBe(shown);
  });
});
