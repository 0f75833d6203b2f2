// Bounded unpacking for every viewer that opens zips or gzip streams: one
// cap on what a stream or a member may unpack to, checked before or while
// inflating, so a small bomb fails instead of filling memory.
import { Gunzip, unzipSync, type UnzipFileInfo } from "fflate";
import { MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE } from "./unpackLimit";

export { MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE };

const SLICE = 64 * 1024;

/** Joins chunks into one buffer. */
export function concatBytes(
  chunks: readonly Uint8Array[],
  total = chunks.reduce((n, c) => n + c.length, 0),
): Uint8Array {
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

/**
 * Every member of a gzip stream, in order. Streams the input in slices so
 * the cap is checked as output arrives; trailing garbage and a cut stream
 * fail with fflate's message.
 */
export function gunzipBounded(bytes: Uint8Array, cap = MAX_UNPACKED_BYTES): Uint8Array {
  const chunks: Uint8Array[] = [];
  let total = 0;
  const stream = new Gunzip((chunk) => {
    total += chunk.length;
    if (total > cap) throw new Error(UNPACKS_TOO_LARGE);
    if (chunk.length) chunks.push(chunk);
  });
  if (bytes.length === 0) stream.push(bytes, true);
  for (let at = 0; at < bytes.length; at += SLICE) {
    stream.push(bytes.subarray(at, at + SLICE), at + SLICE >= bytes.length);
  }
  return concatBytes(chunks, total);
}

const utf8 = new TextDecoder("utf-8", { fatal: true });
const latin1 = new TextDecoder("latin1");

/** Stored names: UTF-8 when they are valid UTF-8 (as Linux tools write them), else Latin-1. */
export function decodeStoredName(bytes: Uint8Array): string {
  try {
    return utf8.decode(bytes);
  } catch {
    return latin1.decode(bytes);
  }
}

/** What a zip's central directory says of each member, in directory order; nothing is inflated. */
export function zipDirectory(bytes: Uint8Array): UnzipFileInfo[] {
  const members: UnzipFileInfo[] = [];
  unzipSync(bytes, {
    filenameDecoder: decodeStoredName,
    filter: (info) => {
      members.push(info);
      return false;
    },
  });
  return members;
}

/**
 * The bytes of one zip member named exactly name; the last of several of
 * that name. Undefined when there is none. A member the directory says is
 * bigger than the cap is refused before anything is allocated for it.
 */
export function unzipMember(bytes: Uint8Array, name: string, cap = MAX_UNPACKED_BYTES): Uint8Array | undefined {
  const named = zipDirectory(bytes).filter((m) => m.name === name);
  const last = named.at(-1);
  if (!last) return undefined;
  if (last.originalSize > cap) throw new Error(UNPACKS_TOO_LARGE);
  let seen = 0;
  const files = unzipSync(bytes, {
    filenameDecoder: decodeStoredName,
    filter: (info) => info.name === name && ++seen === named.length,
  });
  return files[name];
}
