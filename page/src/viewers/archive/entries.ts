// What a listing holds, and the path rules zip and tar share.

export interface ArchiveEntry {
  /** Segments joined by "/", without empty or "." segments. */
  path: string;
  /** Unpacked bytes; 0 for folders. */
  size: number;
  dir: boolean;
  /** Seconds since the epoch; tar members only, 0 when none. */
  modified?: number;
}

export type ArchiveKind = "Zip archive" | "Tar archive" | "Compressed tar archive" | "Gzip file";

export const NOT_IN_ARCHIVE = "That file is not in the archive.";

/** A stored name as a path: no leading "/" or "././", no empty or "." segments. */
export function cleanPath(name: string): string {
  return name
    .split("/")
    .filter((s) => s !== "" && s !== ".")
    .join("/");
}

/** Resource forks and folder caches some systems pack with every archive. */
export function isJunk(path: string): boolean {
  return path === "__MACOSX" || path.startsWith("__MACOSX/") || path.split("/").at(-1) === ".DS_Store";
}

/**
 * One entry per path, the later member winning and standing where it
 * stands; each entry's key (what read needs) comes along.
 */
export function lastPerPath<K>(members: readonly { entry: ArchiveEntry; key: K }[]): { entry: ArchiveEntry; key: K }[] {
  const last = new Map<string, number>();
  members.forEach((m, i) => last.set(m.entry.path, i));
  return members.filter((m, i) => last.get(m.entry.path) === i);
}
