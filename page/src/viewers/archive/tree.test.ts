import { describe, expect, it } from "vitest";
import type { ArchiveEntry } from "./entries";
import { MAX_FOLDER_DEPTH, folderTree } from "./tree";

const entry = (path: string): ArchiveEntry =>
  path.endsWith("/") ? { path: path.slice(0, -1), size: 0, dir: true } : { path, size: 1, dir: false };
const rootOf = (paths: string[]) =>
  folderTree(paths.map(entry))
    .get("")!
    .map((c) => c.name + (c.dir ? "/" : ""));

describe("folderTree", () => {
  it.each([
    [["docs/a.txt"], ["docs/"]],
    [["docs/a.txt", "docs/"], ["docs/"]],
    [
      ["file10", "file2", "B", "a", "10/x", "9/x"],
      ["9/", "10/", "a", "B", "file2", "file10"],
    ],
    [
      ["é.txt", "e.txt"],
      ["é.txt", "e.txt"],
    ],
    [
      ["a", "a/b"],
      ["a/", "a"],
    ],
  ])("%j gives the root %j", (paths, root) => expect(rootOf(paths)).toEqual(root));

  it("folders appear with their children, however deep", () => {
    const tree = folderTree(["x/y/z.txt"].map(entry));
    expect(tree.get("x")!.map((c) => c.path)).toEqual(["x/y"]);
    expect(tree.get("x/y")!.map((c) => c.path)).toEqual(["x/y/z.txt"]);
  });

  it("a path far deeper than the bound builds without recursion; below the bound it is one name", () => {
    const deep = Array.from({ length: 200_000 }, () => "d").join("/") + "/end.txt";
    const tree = folderTree([entry(deep), entry("d/"), entry(deep.slice(0, 400) + "/")]);
    const folders = [...tree.keys()];
    expect(Math.max(...folders.map((f) => (f ? f.split("/").length : 0)))).toBe(MAX_FOLDER_DEPTH);
    const last = folders.reduce((a, b) => (b.length > a.length ? b : a));
    const [file] = tree.get(last)!;
    expect(file).toEqual(expect.objectContaining({ path: deep, dir: false }));
    expect(file.name.split("/")).toHaveLength(200_000 - MAX_FOLDER_DEPTH + 1);
  });
});
