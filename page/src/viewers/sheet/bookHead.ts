// The first rows of a big workbook: its zip rebuilt with each big sheet cut
// after the rows of its first part, read by the library in a moment while
// the whole is read. The zip is read in ranges: its directory at the end and
// the first packed bytes of each part.
import { Inflate, zipSync } from "fflate";
import type { RangeSource } from "../host";

/** Parts past this size are cut to it; a workbook without one has no head. */
export const HEAD_PART = 256 * 1024;
/** Packed bytes inflated at once: one step unpacks to a bounded size. */
const STEP = 16384;
/** Packed bytes asked at once, a whole number of steps. */
const READ = 4 * STEP;
/** The end record and the longest comment after it. */
const END_SEARCH = 65557;

interface Entry {
  name: string;
  method: number;
  /** Where its local header starts. */
  local: number;
  packed: number;
  size: number;
}

const u16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u32 = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

/** The zip's entries by its central directory, or null when it is not a plain one. */
async function entries(source: RangeSource): Promise<Entry[] | null> {
  const { size } = source;
  const tailFrom = Math.max(0, size - END_SEARCH);
  const tail = await source.read(tailFrom, size);
  let end = -1;
  for (let i = tail.length - 22; i >= 0; i--)
    if (u32(tail, i) === 0x06054b50) {
      end = i;
      break;
    }
  if (end < 0) return null;
  const count = u16(tail, end + 10);
  const length = u32(tail, end + 12);
  const start = u32(tail, end + 16);
  if (start + length > tailFrom + end) return null;
  const dir = await source.read(start, start + length);
  const out: Entry[] = [];
  const names = new TextDecoder();
  let at = 0;
  for (let n = 0; n < count; n++) {
    if (at + 46 > dir.length || u32(dir, at) !== 0x02014b50) return null;
    const method = u16(dir, at + 10);
    const packed = u32(dir, at + 20);
    const unpacked = u32(dir, at + 24);
    const nameLength = u16(dir, at + 28);
    const skip = nameLength + u16(dir, at + 30) + u16(dir, at + 32);
    const local = u32(dir, at + 42);
    const name = names.decode(dir.subarray(at + 46, at + 46 + nameLength));
    at += 46 + skip;
    // ZIP64 sizes, and anything but stored or deflated, are left to the library.
    if (packed === 0xffffffff || unpacked === 0xffffffff || (method !== 0 && method !== 8)) return null;
    if (local + 30 + packed > size) return null;
    out.push({ name, method, local, packed, size: unpacked });
  }
  return out;
}

/** At most `limit` bytes of the entry's content, or null when the zip is damaged. */
async function opened(source: RangeSource, entry: Entry, limit: number): Promise<Uint8Array | null> {
  const header = await source.read(entry.local, entry.local + 30);
  if (header.length < 30 || u32(header, 0) !== 0x04034b50) return null;
  const from = entry.local + 30 + u16(header, 26) + u16(header, 28);
  const end = from + entry.packed;
  if (end > source.size) return null;
  if (entry.method === 0) {
    const stored = await source.read(from, Math.min(end, from + limit));
    return stored.length === Math.min(entry.packed, limit) ? stored : null;
  }
  const parts: Uint8Array[] = [];
  let got = 0;
  const inflate = new Inflate((chunk) => {
    parts.push(chunk);
    got += chunk.length;
  });
  for (let at = from; at < end && got < limit; at += READ) {
    const packed = await source.read(at, Math.min(end, at + READ));
    if (packed.length < Math.min(end, at + READ) - at) return null;
    for (let i = 0; i < packed.length && got < limit; i += STEP)
      inflate.push(packed.subarray(i, i + STEP), at + i + STEP >= end);
  }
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

/** What a cut big part ends with; other big parts hold no cells and are left out. */
function tailOf(name: string): [close: string, tail: string] | null {
  if (/^xl\/worksheets\/[^/]+\.xml$/.test(name)) return ["</row>", "</sheetData></worksheet>"];
  if (name === "xl/sharedStrings.xml") return ["</si>", "</sst>"];
  return null;
}

/**
 * The workbook (an xlsx zip) with each big sheet cut after the rows of its
 * first `limit` bytes and big shared strings cut likewise; null when no
 * part is big or the workbook is of another kind. Only the zip's directory
 * and the first bytes of its parts are read.
 */
export async function workbookHead(file: RangeSource, limit = HEAD_PART): Promise<Uint8Array | null> {
  // What is read is bounded too: past it, reads come back empty and the zip reads as damaged.
  let budget = END_SEARCH + 16 * limit;
  const source: RangeSource = {
    size: file.size,
    read: (from, to) => {
      budget -= to - from;
      return budget < 0 ? Promise.resolve(new Uint8Array(0)) : file.read(from, to);
    },
  };
  const list = await entries(source);
  if (!list || !list.some((e) => e.name === "xl/workbook.xml") || !list.some((e) => e.size > limit)) return null;
  const files: Record<string, Uint8Array> = {};
  let total = 0;
  for (const entry of list) {
    const cuts = entry.size > limit ? tailOf(entry.name) : null;
    if (entry.size > limit && !cuts) continue;
    const content = await opened(source, entry, limit);
    if (!content) return null;
    total += content.length;
    if (total > 8 * limit) return null;
    const part = cuts ? cut(content, ...cuts) : content;
    if (!part) return null;
    files[entry.name] = part;
  }
  return zipSync(files, { level: 0 });
}
