// Bounded unpacking for every viewer that opens zips or gzip streams: one
// cap on what a stream or a member may unpack to, checked before or while
// inflating, so a small bomb fails instead of filling memory.
import { Gunzip, unzipSync, type UnzipFileInfo } from "fflate";
import { decodeCp437 } from "./cp437";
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

/** What a gzip's last trailer says the stream unpacks to (ISIZE, modulo 4 GiB); undefined when too short. */
export function gzipTrailerSize(bytes: Uint8Array): number | undefined {
  if (bytes.length < 18) return undefined;
  const at = bytes.length - 4;
  return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
}

/**
 * Every member of a gzip stream, in order. Streams the input in slices so
 * the cap is checked as output arrives; trailing garbage and a cut stream
 * fail with fflate's message. Output goes into one buffer sized from the
 * trailer and grown only when the trailer was wrong, so an honest stream
 * holds its size once, and no stream more than one and a half caps.
 */
export function gunzipBounded(bytes: Uint8Array, cap = MAX_UNPACKED_BYTES): Uint8Array {
  return inflateGzip(bytes, cap, cap, SLICE);
}

/**
 * The first bytes of a gzip stream, at least want of them when it has
 * that many; inflates in small slices and stops there.
 */
export function gunzipHead(bytes: Uint8Array, want: number): Uint8Array {
  return inflateGzip(bytes, want, Infinity, 1024);
}

const HEAD_DONE = new Error("head done");

function inflateGzip(bytes: Uint8Array, enough: number, cap: number, slice: number): Uint8Array {
  const hint = Math.min(cap, enough, Math.max(SLICE, gzipTrailerSize(bytes) ?? 0));
  let out = new Uint8Array(hint);
  let total = 0;
  const stream = new Gunzip((chunk) => {
    if (total + chunk.length > cap) throw new Error(UNPACKS_TOO_LARGE);
    if (total + chunk.length > out.length) {
      const grown = new Uint8Array(Math.min(cap, Math.max(out.length * 2, total + chunk.length)));
      grown.set(out.subarray(0, total));
      out = grown;
    }
    out.set(chunk, total);
    total += chunk.length;
    if (total >= enough) throw HEAD_DONE;
  });
  try {
    if (bytes.length === 0) stream.push(bytes, true);
    for (let at = 0; at < bytes.length; at += slice) {
      stream.push(bytes.subarray(at, at + slice), at + slice >= bytes.length);
    }
  } catch (e) {
    if (e !== HEAD_DONE) throw e;
  }
  // A view when the buffer is larger, never a second copy of the whole.
  return total === out.length ? out : out.subarray(0, total);
}

const utf8 = new TextDecoder("utf-8", { fatal: true });
const latin1 = new TextDecoder("latin1");

/** A gzip header's name: UTF-8 when it is valid UTF-8 (as Linux tools write them), else Latin-1. */
export function decodeStoredName(bytes: Uint8Array): string {
  try {
    return utf8.decode(bytes);
  } catch {
    return latin1.decode(bytes);
  }
}

/**
 * A zip name without the UTF-8 flag (flagged names fflate reads as UTF-8
 * itself): UTF-8 when it is valid UTF-8, as Linux tools write them without
 * the flag, else code page 437, the format's own default.
 */
export function decodeZipName(bytes: Uint8Array): string {
  try {
    return utf8.decode(bytes);
  } catch {
    return decodeCp437(bytes);
  }
}

/** What a zip's central directory says of each member, in directory order; nothing is inflated. */
export function zipDirectory(bytes: Uint8Array): UnzipFileInfo[] {
  const members: UnzipFileInfo[] = [];
  unzipSync(bytes, {
    filenameDecoder: decodeZipName,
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
    filenameDecoder: decodeZipName,
    filter: (info) => info.name === name && ++seen === named.length,
  });
  return files[name];
}
