import { unzlibSync } from "fflate";

// A small reader of the facts a font file states about itself: its glyph
// count (maxp) and its names (name). Numbers are big-endian; every read is
// bounds-checked, so a damaged table is an error rather than a short read.

export interface FontFacts {
  glyphs?: number;
  family?: string;
  style?: string;
  version?: string;
  copyright?: string;
}

const WOFF = 0x774f4646;
const WOFF2 = 0x774f4632;
const COLLECTION = 0x74746366;

function slice(bytes: Uint8Array, start: number, length: number): Uint8Array {
  if (start < 0 || length < 0 || start + length > bytes.length) throw new RangeError("The table runs past the end.");
  return bytes.subarray(start, start + length);
}

const tagAt = (view: DataView, at: number) =>
  String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));

/** The most a WOFF font may unpack to: the largest fonts in use are a few tens of megabytes. */
export const FONT_UNPACKED_BYTES = 64 * 1024 * 1024;
export const FONT_TOO_LARGE = "This font unpacks to more than 64 MB, more than this system will load.";

/** Whether a WOFF font says it unpacks past `limit`, in the whole or in one of its tables. */
export function unpacksPast(bytes: Uint8Array, limit = FONT_UNPACKED_BYTES): boolean {
  if (bytes.length < 44) return false;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const signature = view.getUint32(0);
  if (signature !== WOFF && signature !== WOFF2) return false;
  if (view.getUint32(16) > limit) return true;
  if (signature === WOFF2) return false;
  const count = view.getUint16(12);
  let total = 0;
  for (let i = 0, at = 44; i < count && at + 20 <= bytes.length; i++, at += 20) {
    total += view.getUint32(at + 12);
    if (total > limit) return true;
  }
  return false;
}

/** The bytes of the table `tag`, inflated from a WOFF file; null when the font has none. */
export function findFontTable(bytes: Uint8Array, tag: string, limit = FONT_UNPACKED_BYTES): Uint8Array | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const signature = view.getUint32(0);
  if (signature === WOFF2) return null;
  if (signature === WOFF) {
    const count = view.getUint16(12);
    for (let i = 0, at = 44; i < count; i++, at += 20) {
      if (tagAt(view, at) !== tag) continue;
      const packed = slice(bytes, view.getUint32(at + 4), view.getUint32(at + 8));
      const length = view.getUint32(at + 12);
      if (packed.length >= length) return packed;
      if (length > limit) throw new Error(FONT_TOO_LARGE);
      // The declared length bounds the output: a longer stream is cut there.
      return unzlibSync(packed, { out: new Uint8Array(length) });
    }
    return null;
  }
  const directory = signature === COLLECTION ? view.getUint32(12) : 0;
  const count = view.getUint16(directory + 4);
  for (let i = 0, at = directory + 12; i < count; i++, at += 16)
    if (tagAt(view, at) === tag) return slice(bytes, view.getUint32(at + 8), view.getUint32(at + 12));
  return null;
}

const utf16 = new TextDecoder("utf-16be");
const macRoman = new TextDecoder("macintosh");

/** The strings of a name table by name id, chosen as the facts need them. */
function readNames(table: Uint8Array, names: Map<number, { text: string; us: boolean }>): void {
  const view = new DataView(table.buffer, table.byteOffset, table.byteLength);
  const count = view.getUint16(2);
  const strings = view.getUint16(4);
  for (let i = 0, at = 6; i < count; i++, at += 12) {
    const platform = view.getUint16(at);
    const language = view.getUint16(at + 4);
    const id = view.getUint16(at + 6);
    const decoder = platform === 3 || platform === 0 ? utf16 : platform === 1 && language === 0 ? macRoman : null;
    if (!decoder) continue;
    const text = decoder.decode(slice(table, strings + view.getUint16(at + 10), view.getUint16(at + 8)));
    // The first string of each id, unless a United States English one from Windows comes later.
    const us = platform === 3 && language === 0x409;
    const kept = names.get(id);
    if (!kept || (us && !kept.us)) names.set(id, { text, us });
  }
}

/** The facts the font states; whatever was read before a damaged part stays. */
export function readFontFacts(bytes: Uint8Array, limit = FONT_UNPACKED_BYTES): FontFacts {
  const facts: FontFacts = {};
  const names = new Map<number, { text: string; us: boolean }>();
  try {
    const maxp = findFontTable(bytes, "maxp", limit);
    if (maxp) facts.glyphs = new DataView(maxp.buffer, maxp.byteOffset, maxp.byteLength).getUint16(4);
    const name = findFontTable(bytes, "name", limit);
    if (name) readNames(name, names);
  } catch {
    // Damaged or truncated: keep what was found.
  }
  const text = (id: number) => names.get(id)?.text;
  const family = text(16) ?? text(1);
  const style = text(17) ?? text(2);
  if (family !== undefined) facts.family = family;
  if (style !== undefined) facts.style = style;
  if (text(5) !== undefined) facts.version = text(5);
  if (text(0) !== undefined) facts.copyright = text(0);
  return facts;
}

/** The specimen's title: family and style ("Regular" left out), else the file name less its extension. */
export function fontTitle(facts: FontFacts, name: string): string {
  if (!facts.family) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
  }
  return facts.style && facts.style !== "Regular" ? `${facts.family} ${facts.style}` : facts.family;
}
