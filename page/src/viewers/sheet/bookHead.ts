// The first rows of a big workbook: its zip rebuilt with each big sheet cut
// after the rows of its first part, read by the library in a moment while
// the whole is read.
import { Inflate, zipSync } from "fflate";

/** Parts past this size are cut to it; a workbook without one has no head. */
export const HEAD_PART = 256 * 1024;
/** Packed bytes inflated at once: one step unpacks to a bounded size. */
const STEP = 16384;

interface Entry {
  name: string;
  method: number;
  data: Uint8Array;
  size: number;
}

const u16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u32 = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

/** The zip's entries by its central directory, or null when it is not a plain one. */
function entries(bytes: Uint8Array): Entry[] | null {
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65557); i--)
    if (u32(bytes, i) === 0x06054b50) {
      end = i;
      break;
    }
  if (end < 0) return null;
  const count = u16(bytes, end + 10);
  let at = u32(bytes, end + 16);
  const out: Entry[] = [];
  const names = new TextDecoder();
  for (let n = 0; n < count; n++) {
    if (at + 46 > bytes.length || u32(bytes, at) !== 0x02014b50) return null;
    const method = u16(bytes, at + 10);
    const packed = u32(bytes, at + 20);
    const size = u32(bytes, at + 24);
    const nameLength = u16(bytes, at + 28);
    const skip = nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
    const local = u32(bytes, at + 42);
    const name = names.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + skip;
    // ZIP64 sizes, and anything but stored or deflated, are left to the library.
    if (packed === 0xffffffff || size === 0xffffffff || (method !== 0 && method !== 8)) return null;
    if (local + 30 > bytes.length || u32(bytes, local) !== 0x04034b50) return null;
    const from = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
    if (from + packed > bytes.length) return null;
    out.push({ name, method, data: bytes.subarray(from, from + packed), size });
  }
  return out;
}

/** At most `limit` bytes of the entry's content. */
function opened(entry: Entry, limit: number): Uint8Array {
  if (entry.method === 0) return entry.data.subarray(0, limit);
  const parts: Uint8Array[] = [];
  let got = 0;
  const inflate = new Inflate((chunk) => {
    parts.push(chunk);
    got += chunk.length;
  });
  for (let i = 0; i < entry.data.length && got < limit; i += STEP)
    inflate.push(entry.data.subarray(i, i + STEP), i + STEP >= entry.data.length);
  const out = new Uint8Array(Math.min(got, limit));
  let at = 0;
  for (const part of parts) {
    if (at >= out.length) break;
    out.set(part.subarray(0, out.length - at), at);
    at += part.length;
  }
  return out;
}

const latin = new TextDecoder("latin1");
const encode = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

/** xml cut after the last `close` and ended with `tail`, or null without one. */
function cut(xml: Uint8Array, close: string, tail: string): Uint8Array | null {
  // Latin-1 keeps one character per byte, so offsets stay byte offsets.
  const text = latin.decode(xml);
  const end = text.lastIndexOf(close);
  if (end < 0) return null;
  const head = xml.subarray(0, end + close.length);
  const out = new Uint8Array(head.length + tail.length);
  out.set(head);
  out.set(encode(tail), head.length);
  return out;
}

/**
 * The workbook (an xlsx zip) with each big sheet cut after the rows of its
 * first HEAD_PART bytes and big shared strings cut likewise; null when no
 * part is big or the workbook is of another kind.
 */
export function workbookHead(bytes: Uint8Array, limit = HEAD_PART): Uint8Array | null {
  const list = entries(bytes);
  if (!list || !list.some((e) => e.name === "xl/workbook.xml") || !list.some((e) => e.size > limit)) return null;
  const files: Record<string, Uint8Array> = {};
  let total = 0;
  for (const entry of list) {
    const content = opened(entry, limit);
    total += content.length;
    if (total > 8 * limit) return null;
    if (entry.size <= limit) {
      files[entry.name] = content;
      continue;
    }
    let part: Uint8Array | null = null;
    if (/^xl\/worksheets\/[^/]+\.xml$/.test(entry.name)) part = cut(content, "</row>", "</sheetData></worksheet>");
    else if (entry.name === "xl/sharedStrings.xml") part = cut(content, "</si>", "</sst>");
    // Other big parts hold no cells.
    else continue;
    if (!part) return null;
    files[entry.name] = part;
  }
  return zipSync(files, { level: 0 });
}
