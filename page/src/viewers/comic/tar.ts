// A walk over the members of a tar archive, ustar, GNU long names and pax
// names included. A header that cannot be read ends the walk; the members
// found before it stay.

export interface TarMember {
  name: string;
  data: Uint8Array;
}

const BLOCK = 512;
const utf8 = new TextDecoder();

/** Whether the bytes carry a ustar magic (POSIX "ustar\0" or GNU "ustar  \0"). */
export function isTar(bytes: Uint8Array): boolean {
  if (bytes.length < BLOCK) return false;
  return String.fromCharCode(...bytes.subarray(257, 262)) === "ustar";
}

/** A text field up to its first NUL. */
function field(bytes: Uint8Array, start: number, length: number): string {
  const raw = bytes.subarray(start, start + length);
  const end = raw.indexOf(0);
  return utf8.decode(end === -1 ? raw : raw.subarray(0, end));
}

/** The octal size, or NaN (a GNU base-256 size is not octal). */
function size(bytes: Uint8Array, header: number): number {
  const text = field(bytes, header + 124, 12).trim();
  return /^[0-7]+$/.test(text) ? parseInt(text, 8) : NaN;
}

/** The `path` of a pax extended header's records ("<length> <key>=<value>\n"). */
function paxPath(data: Uint8Array): string | null {
  let path: string | null = null;
  let at = 0;
  while (at < data.length) {
    const space = data.indexOf(0x20, at);
    if (space === -1) break;
    const length = Number(utf8.decode(data.subarray(at, space)));
    if (!Number.isInteger(length) || length <= space - at || at + length > data.length) break;
    const record = utf8.decode(data.subarray(space + 1, at + length - 1));
    const equals = record.indexOf("=");
    if (equals !== -1 && record.slice(0, equals) === "path") path = record.slice(equals + 1);
    at += length;
  }
  return path;
}

/** The regular files and hard links of the archive, by name less a leading "././". */
export function tarMembers(bytes: Uint8Array): TarMember[] {
  const members: TarMember[] = [];
  let pending: string | null = null;
  let header = 0;
  while (header + BLOCK <= bytes.length && bytes[header] !== 0) {
    const length = size(bytes, header);
    const start = header + BLOCK;
    if (!Number.isFinite(length) || start + length > bytes.length) break;
    const data = bytes.subarray(start, start + length);
    const type = bytes[header + 156] === 0 ? "0" : String.fromCharCode(bytes[header + 156]);
    if (type === "L") {
      pending = field(data, 0, data.length);
    } else if (type === "x") {
      pending = paxPath(data) ?? pending;
    } else if (type !== "g") {
      const prefix = field(bytes, header + 345, 155);
      const own = field(bytes, header, 100);
      const name = pending ?? (prefix ? `${prefix}/${own}` : own);
      pending = null;
      if (type === "0" || type === "7") members.push({ name: name.replace(/^\.\//, ""), data });
    }
    header = start + Math.ceil(length / BLOCK) * BLOCK;
  }
  return members;
}
