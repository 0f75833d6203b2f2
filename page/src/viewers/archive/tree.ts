// The folder tree of a listing: every folder's children, folders first,
// then by name in the user's order (file2 before file10, case ignored).
import type { ArchiveEntry } from "./entries";

export interface TreeChild {
  name: string;
  path: string;
  dir: boolean;
  size: number;
  modified?: number;
}

/** Folder path ("" for the root) to its children. */
export type FolderTree = Map<string, TreeChild[]>;

const parentOf = (path: string) => path.slice(0, Math.max(0, path.lastIndexOf("/")));
const lastSegment = (path: string) => path.slice(path.lastIndexOf("/") + 1);

export function folderTree(entries: readonly ArchiveEntry[]): FolderTree {
  const tree: FolderTree = new Map([["", []]]);
  const ensure = (path: string) => {
    if (tree.has(path)) return;
    tree.set(path, []);
    const parent = parentOf(path);
    ensure(parent);
    tree.get(parent)!.push({ name: lastSegment(path), path, dir: true, size: 0 });
  };
  for (const entry of entries) {
    if (entry.dir) {
      ensure(entry.path);
      continue;
    }
    const parent = parentOf(entry.path);
    ensure(parent);
    tree.get(parent)!.push({
      name: lastSegment(entry.path),
      path: entry.path,
      dir: false,
      size: entry.size,
      modified: entry.modified,
    });
  }
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  for (const children of tree.values()) {
    children.sort((a, b) => Number(b.dir) - Number(a.dir) || collator.compare(a.name, b.name));
  }
  return tree;
}

/** The folder above path, or the root. */
export function folderAbove(path: string): string {
  return parentOf(path);
}
