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

/** Folders deeper than this are not made; what lies below shows as one name ("d/e/f.txt"). */
export const MAX_FOLDER_DEPTH = 128;

/** The folder an entry is listed in and its name there, within the depth bound. */
function placeOf(path: string): { parent: string; name: string } {
  let at = -1;
  for (let depth = 0; depth < MAX_FOLDER_DEPTH; depth++) {
    const next = path.indexOf("/", at + 1);
    if (next === -1) return { parent: parentOf(path), name: lastSegment(path) };
    at = next;
  }
  return { parent: path.slice(0, at), name: path.slice(at + 1) };
}

export function folderTree(entries: readonly ArchiveEntry[]): FolderTree {
  const tree: FolderTree = new Map([["", []]]);
  // Walks up to the nearest folder already made, then makes the rest top down.
  const ensure = (path: string) => {
    const missing: string[] = [];
    for (let p = path; !tree.has(p); p = parentOf(p)) missing.push(p);
    for (let i = missing.length - 1; i >= 0; i--) {
      const folder = missing[i];
      tree.set(folder, []);
      tree.get(parentOf(folder))!.push({ name: lastSegment(folder), path: folder, dir: true, size: 0 });
    }
  };
  for (const entry of entries) {
    const { parent, name } = placeOf(entry.path);
    if (entry.dir) {
      ensure(parent === parentOf(entry.path) ? entry.path : parent);
      continue;
    }
    ensure(parent);
    tree.get(parent)!.push({ name, path: entry.path, dir: false, size: entry.size, modified: entry.modified });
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
