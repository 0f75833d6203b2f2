// The tar walker: ustar and POSIX headers, PAX paths, GNU long names and
// base-256 numbers. Member data stays where it is in the bytes.
import { MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE } from "../host/unpack";
import { NOT_IN_ARCHIVE, cleanPath, isJunk, lastPerPath, type ArchiveEntry } from "./entries";

export const CUT_SHORT = "The archive is cut short.";

const BLOCK = 512;
const utf8 = new TextDecoder();

function text(bytes: Uint8Array, at: number, length: number): string {
  const field = bytes.subarray(at, at + length);
  const end = field.indexOf(0);
  return utf8.decode(end === -1 ? field : field.subarray(0, end));
}

/** An octal field, or a base-256 one (first byte 0x80); -1 for a negative value. */
function number(bytes: Uint8Array, at: number, length: number): number {
  const first = bytes[at];
  if (first & 0x80) {
    if (first === 0xff) return -1;
    let value = first & 0x7f;
    for (let i = 1; i < length; i++) value = value * 256 + bytes[at + i];
    return value;
  }
  const digits = text(bytes, at, length).trim();
  if (!/^[0-7]+$/.test(digits)) return 0;
  return parseInt(digits, 8);
}

export function isTar(bytes: Uint8Array): boolean {
  return bytes.length >= BLOCK && text(bytes, 257, 5) === "ustar";
}

/** The path a PAX header sets, walking its length-prefixed records. */
function paxPath(data: Uint8Array): string | undefined {
  let path: string | undefined;
  let at = 0;
  while (at < data.length) {
    let space = at;
    while (space < data.length && data[space] >= 0x30 && data[space] <= 0x39) space++;
    const length = parseInt(utf8.decode(data.subarray(at, space)), 10);
    if (data[space] !== 0x20 || !(length > space - at) || at + length > data.length) break;
    const record = utf8.decode(data.subarray(space + 1, at + length));
    if (record.startsWith("path=") && record.endsWith("\n")) path = record.slice(5, -1);
    at += length;
  }
  return path;
}

interface Stored {
  start: number;
  size: number;
}

export interface TarListing {
  entries: ArchiveEntry[];
  read(path: string): Uint8Array;
}

export function readTar(bytes: Uint8Array, cap = MAX_UNPACKED_BYTES): TarListing {
  const members: { entry: ArchiveEntry; key: Stored }[] = [];
  let longName: string | undefined;
  let longPath: string | undefined;
  let at = 0;
  while (at + BLOCK <= bytes.length && bytes[at] !== 0) {
    const size = Math.max(0, number(bytes, at + 124, 12));
    const type = bytes[at + 156] === 0 ? "0" : String.fromCharCode(bytes[at + 156]);
    const start = at + BLOCK;
    if (start + size > bytes.length) throw new Error(CUT_SHORT);
    const data = bytes.subarray(start, start + size);
    if (type === "L") {
      longName = text(data, 0, size);
    } else if (type === "x") {
      longPath = paxPath(data);
    } else if (type !== "g" && type !== "K") {
      // The prefix field is only a prefix in POSIX headers; GNU keeps times there.
      const prefix = bytes[at + 262] === 0 ? text(bytes, at + 345, 155) : "";
      const field = text(bytes, at, 100);
      const name = longName ?? longPath ?? (prefix ? `${prefix}/${field}` : field);
      longName = longPath = undefined;
      const path = cleanPath(name);
      const dir = type === "5";
      if (path && !isJunk(path) && (dir || type === "0" || type === "7")) {
        const modified = Math.max(0, number(bytes, at + 136, 12));
        members.push({ entry: { path, size: dir ? 0 : size, dir, modified }, key: { start, size } });
      }
    }
    at = start + Math.ceil(size / BLOCK) * BLOCK;
  }
  const kept = lastPerPath(members);
  const stored = new Map(kept.filter((m) => !m.entry.dir).map((m) => [m.entry.path, m.key]));
  return {
    entries: kept.map((m) => m.entry),
    read(path) {
      const member = stored.get(path);
      if (!member) throw new Error(NOT_IN_ARCHIVE);
      if (member.size > cap) throw new Error(UNPACKS_TOO_LARGE);
      return bytes.slice(member.start, member.start + member.size);
    },
  };
}
