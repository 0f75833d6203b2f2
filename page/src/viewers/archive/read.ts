// Reads an archive's listing and its members: zip, tar, gzip-compressed tar
// or a single gzip file. Runs in the archive worker.
import {
  MAX_UNPACKED_BYTES,
  UNPACKS_TOO_LARGE,
  decodeStoredName,
  gunzipBounded,
  gunzipHead,
  gzipTrailerSize,
  unzipMember,
  zipDirectory,
} from "../host/unpack";
import { NOT_IN_ARCHIVE, cleanPath, isJunk, lastPerPath, type ArchiveEntry, type ArchiveKind } from "./entries";
import { isTar, readTar } from "./tar";

export interface ArchiveListing {
  kind: ArchiveKind;
  entries: ArchiveEntry[];
  read(path: string): Uint8Array;
}

export const NOT_AN_ARCHIVE = "This is not an archive this app can read.";
export const DAMAGED_ZIP = "This zip file is damaged.";

/** The most a member may unpack to for opening: it goes through the page and the bridge whole. */
export const MAX_PART_BYTES = 256 * 1024 * 1024;
export const PART_TOO_LARGE = "It is bigger than 256 MB. Unpack the archive to open it.";

function isZip(b: Uint8Array): boolean {
  return b.length >= 4 && b[0] === 0x50 && b[1] === 0x4b && [0x0304, 0x0506, 0x0708].includes((b[2] << 8) | b[3]);
}

const isGzip = (b: Uint8Array) => b.length >= 2 && b[0] === 0x1f && b[1] === 0x8b;

/**
 * Opens bytes as an archive; ext and name are the document's. Nothing past
 * cap is unpacked, and no member past partCap is read.
 */
export function openArchive(
  bytes: Uint8Array,
  ext: string,
  name: string,
  cap = MAX_UNPACKED_BYTES,
  partCap = Math.min(cap, MAX_PART_BYTES),
): ArchiveListing {
  const listing = openWhole(bytes, ext, name, cap, partCap);
  const sizes = new Map(listing.entries.map((e) => [e.path, e.size]));
  return {
    ...listing,
    read(path) {
      if (partCap >= cap) return listing.read(path);
      if ((sizes.get(path) ?? 0) > partCap) throw new Error(PART_TOO_LARGE);
      try {
        return listing.read(path);
      } catch (e) {
        throw e instanceof Error && e.message === UNPACKS_TOO_LARGE ? new Error(PART_TOO_LARGE) : e;
      }
    },
  };
}

function openWhole(bytes: Uint8Array, ext: string, name: string, cap: number, partCap: number): ArchiveListing {
  if (isZip(bytes)) return readZip(bytes, partCap);
  if (isGzip(bytes)) {
    // Only a tar inside is unpacked to list it; a single stream is listed from its header and trailer.
    if (isTar(gunzipHead(bytes, 512)))
      return { kind: "Compressed tar archive", ...readTar(gunzipBounded(bytes, cap), cap) };
    const path = gzipName(bytes) ?? (name.replace(/\.(?:gz|gzip)$/i, "") || "file");
    return {
      kind: "Gzip file",
      entries: [{ path, size: gzipTrailerSize(bytes) ?? 0, dir: false }],
      read: () => gunzipBounded(bytes, partCap),
    };
  }
  if (isTar(bytes)) return { kind: "Tar archive", ...readTar(bytes, cap) };
  throw new Error(ext === "zip" ? DAMAGED_ZIP : NOT_AN_ARCHIVE);
}

function readZip(bytes: Uint8Array, partCap: number): ArchiveListing {
  const members = zipDirectory(bytes).flatMap((info) => {
    const path = cleanPath(info.name);
    if (!path || isJunk(path)) return [];
    const dir = info.name.endsWith("/");
    return [{ entry: { path, size: dir ? 0 : info.originalSize, dir }, key: info.name }];
  });
  const kept = lastPerPath(members);
  const names = new Map(kept.filter((m) => !m.entry.dir).map((m) => [m.entry.path, m.key]));
  return {
    kind: "Zip archive",
    entries: kept.map((m) => m.entry),
    read(path) {
      const stored = names.get(path);
      const member = stored === undefined ? undefined : unzipMember(bytes, stored, partCap);
      if (!member) throw new Error(NOT_IN_ARCHIVE);
      return member;
    },
  };
}

/** The file name a gzip header stores (FNAME), without its folders. */
function gzipName(b: Uint8Array): string | undefined {
  if (b.length < 10 || !(b[3] & 8)) return undefined;
  let at = 10;
  if (b[3] & 4) at += 2 + (b[10] | (b[11] << 8));
  const end = b.indexOf(0, at);
  if (end === -1) return undefined;
  const name = decodeStoredName(b.subarray(at, end)).split(/[/\\]/).at(-1);
  return name || undefined;
}
