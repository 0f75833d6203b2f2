import { describe, expect, it } from "vitest";
import type { ArchiveEntry } from "./entries";
import { folderTree } from "./tree";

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
});
