import { describe, expect, it } from "vitest";
import type { ViewerDescriptor } from "../../viewers/types";
import { dragExtension, dragFeedback } from "./dragFeedback";
import { buildShelves, extensionMap, stickerColour } from "./shelves";

const known = new Set(["pdf", "txt"]);
const feedback = (paths: string[]) => dragFeedback(paths, (ext) => known.has(ext));

describe("drag feedback", () => {
  it.each([
    [["x.pdf"], "active", "Let go to open it", "It opens right here, on this computer."],
    [
      ["a.xyz", "b.xyz"],
      "nope",
      "Hmm, that one's new to us",
      "Kelvara can't read .xyz files yet, unless they are plain text. Let go to try.",
    ],
    [
      ["a.pdf", "b.xyz", "c.qqq"],
      "active",
      "Let go to open 3 files",
      "They open right here, on this computer. Kelvara can't read .xyz or .qqq files yet, unless they are plain text.",
    ],
    [
      ["a.x1", "b.x2", "c.x3"],
      "nope",
      "Hmm, those are new to us",
      "Kelvara can't read .x1, .x2 or .x3 files yet, unless they are plain text. Let go to try.",
    ],
  ])("%j is %s", (paths, state, heading, text) => {
    expect(feedback(paths)).toMatchObject({ state, heading, text });
  });

  it.each([
    ["README", null],
    [".bashrc", null],
    ["notes.", null],
    ["..", null],
    ["dir/A.PDF", "pdf"],
    ["C:\\a\\b.xyz", "xyz"],
    ["/a.b/c", null],
  ])("%s has the extension %s", (path, ext) => {
    expect(dragExtension(path)).toBe(ext);
    if (ext === null) expect(feedback([path]).state).toBe("active");
  });
});

describe("shelves", () => {
  const viewer = (id: string, extensions: string[]) => ({ id, extensions }) as unknown as ViewerDescriptor;
  const map = extensionMap([
    viewer("code", ["json", "py", "c", "Zed", "a"]),
    viewer("pdf", ["pdf"]),
    viewer("text", ["txt", "json"]),
    viewer("zine", ["zn"]),
  ]);

  it("gives an extension to its first claimant", () => {
    expect(map.get("json")).toBe("code");
  });

  it("shows the preferred stickers first and sorts the rest by character code", () => {
    const [documents, media, text, more] = buildShelves(map);
    expect(documents).toEqual({ label: "Documents", shown: ["pdf"], rest: [] });
    expect(media.shown).toEqual([]);
    expect(text).toEqual({ label: "Text and code", shown: ["txt", "json", "py"], rest: ["Zed", "a", "c"] });
    // A viewer no shelf names lands on the last one.
    expect(more.rest).toEqual(["zn"]);
  });

  it.each([
    [0, 0, 0],
    [4, 0, 4],
    [3, 2, 0],
    [1, 3, 4],
  ])("sticker %i on shelf %i has colour %i", (i, t, colour) => {
    expect(stickerColour(i, t)).toBe(colour);
  });
});
