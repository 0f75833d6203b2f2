// The table list and the first rows of a SQLite file, read page by page
// before the whole file is there. Gives what sql.js gives, or nothing where
// that is not sure.
import type { DataTableEntry } from "./read";
import { asciiUpper, indexWidth, parseCreateTable } from "./sqliteCreate";

/** Reads `length` bytes at `offset` of the file (fewer only at its end). */
export type ReadAt = (offset: number, length: number) => Promise<Uint8Array>;

export interface SqliteHead {
  tables: DataTableEntry[];
  /** The first rows of tables[0], when they could be read surely. */
  first?: { columns: string[]; rows: unknown[][] };
}

/** The most reads of one call by default. */
export const PAGE_BUDGET = 200;
/** The deepest b-tree walked. */
const MAX_DEPTH = 20;
const MAGIC = "SQLite format 3\0";

class Unsure extends Error {}
const unsure = (): never => {
  throw new Unsure();
};

const u16 = (p: Uint8Array, at: number) => (p[at] << 8) | p[at + 1];
const u32 = (p: Uint8Array, at: number) => ((p[at] << 24) | (p[at + 1] << 16) | (p[at + 2] << 8) | p[at + 3]) >>> 0;

/** A varint within p[at..end) as a number (inexact beyond 2^53) and the index after it. */
function varint(p: Uint8Array, at: number, end: number): [number, number] {
  let v = 0;
  for (let i = 0; i < 9; i++) {
    if (at + i >= end) unsure();
    const b = p[at + i];
    if (i === 8) return [v * 256 + b, at + 9];
    v = v * 128 + (b & 0x7f);
    if (b < 0x80) return [v, at + i + 1];
  }
  return unsure();
}

/** A varint as a signed 64-bit integer. */
function varint64(p: Uint8Array, at: number, end: number): [bigint, number] {
  let v = 0n;
  for (let i = 0; i < 9; i++) {
    if (at + i >= end) unsure();
    const b = p[at + i];
    if (i === 8) return [BigInt.asIntN(64, (v << 8n) | BigInt(b)), at + 9];
    v = (v << 7n) | BigInt(b & 0x7f);
    if (b < 0x80) return [BigInt.asIntN(64, v), at + i + 1];
  }
  return unsure();
}

interface Text {
  text: Uint8Array;
}
type Cell = null | bigint | number | Uint8Array | Text;
const isText = (c: Cell): c is Text => typeof c === "object" && c !== null && !(c instanceof Uint8Array);

class Pager {
  reads = 0;
  private seen = new Set<number>();
  constructor(
    private read: ReadAt,
    private budget: number,
    readonly pageSize: number,
    readonly usable: number,
    readonly pages: number,
    private page1: Uint8Array,
  ) {}

  async bytes(offset: number, length: number): Promise<Uint8Array> {
    if (++this.reads > this.budget) unsure();
    const b = await this.read(offset, length);
    if (!(b instanceof Uint8Array) || b.length < length) unsure();
    return b.length > length ? b.subarray(0, length) : b;
  }

  /** Page n, each at most once: a page seen again is a loop. */
  async page(n: number): Promise<Uint8Array> {
    if (!Number.isInteger(n) || n < 1 || n > this.pages || this.seen.has(n)) unsure();
    this.seen.add(n);
    return n === 1 ? this.page1 : this.bytes((n - 1) * this.pageSize, this.pageSize);
  }

  left = () => this.budget - this.reads;

  /** The payload of a table leaf cell whose local part starts at p[at]. */
  async payload(p: Uint8Array, at: number, size: number): Promise<Uint8Array> {
    const u = this.usable;
    let local = size;
    if (size > u - 35) {
      const m = Math.floor(((u - 12) * 32) / 255) - 23;
      const k = m + ((size - m) % (u - 4));
      local = k <= u - 35 ? k : m;
    }
    if (at + local > u) unsure();
    if (local === size) return p.subarray(at, at + size);
    if (at + local + 4 > u || Math.ceil((size - local) / (u - 4)) > this.left()) unsure();
    const out = new Uint8Array(size);
    out.set(p.subarray(at, at + local));
    let next = u32(p, at + local);
    for (let filled = local; filled < size;) {
      const o = await this.page(next);
      const n = Math.min(size - filled, u - 4);
      out.set(o.subarray(4, 4 + n), filled);
      filled += n;
      next = u32(o, 0);
    }
    if (next !== 0) unsure();
    return out;
  }

  /** Calls row with each row of the table b-tree at root in rowid order, until it gives false. */
  async scan(root: number, row: (rowid: bigint, payload: Uint8Array) => boolean): Promise<void> {
    let last: bigint | undefined;
    const u = this.usable;
    const visit = async (n: number, depth: number): Promise<boolean> => {
      if (depth > MAX_DEPTH) unsure();
      const p = await this.page(n);
      const h = n === 1 ? 100 : 0;
      const kind = p[h];
      const cells = u16(p, h + 3);
      const ptrs = h + (kind === 0x05 ? 12 : 8);
      const content = ptrs + 2 * cells;
      if ((kind !== 0x05 && kind !== 0x0d) || content > u) unsure();
      for (let c = 0; c < cells; c++) {
        const at = u16(p, ptrs + 2 * c);
        if (at < content || at >= u) unsure();
        if (kind === 0x05) {
          if (at + 4 > u) unsure();
          if (!(await visit(u32(p, at), depth + 1))) return false;
          continue;
        }
        const [size, a] = varint(p, at, u);
        const [rowid, b] = varint64(p, a, u);
        if (last !== undefined && rowid <= last) unsure();
        last = rowid;
        if (!row(rowid, await this.payload(p, b, size))) return false;
      }
      return kind === 0x05 ? visit(u32(p, h + 8), depth + 1) : true;
    };
    await visit(root, 0);
  }
}

const INT_SIZES = [0, 1, 2, 3, 4, 6, 8];

/** The cells of a record. */
function record(p: Uint8Array): Cell[] {
  const [headerSize, first] = varint(p, 0, p.length);
  if (headerSize < first || headerSize > p.length) unsure();
  const out: Cell[] = [];
  let body = headerSize;
  for (let h = first; h < headerSize;) {
    const [type, next] = varint(p, h, headerSize);
    h = next;
    const size = type >= 12 ? Math.floor((type - 12) / 2) : type <= 6 ? INT_SIZES[type] : type === 7 ? 8 : 0;
    if (type === 10 || type === 11 || body + size > p.length) unsure();
    if (type === 0) out.push(null);
    else if (type === 8 || type === 9) out.push(BigInt(type - 8));
    else if (type === 6) out.push(new DataView(p.buffer, p.byteOffset + body, 8).getBigInt64(0));
    else if (type === 7) {
      const v = new DataView(p.buffer, p.byteOffset + body, 8).getFloat64(0);
      out.push(Number.isNaN(v) ? unsure() : v);
    } else if (type < 7) {
      let v = (p[body] << 24) >> 24;
      for (let i = 1; i < size; i++) v = v * 256 + p[body + i];
      out.push(BigInt(v));
    } else if (type % 2 === 0) out.push(p.slice(body, body + size));
    else out.push({ text: p.subarray(body, body + size) });
    body += size;
  }
  if (body !== p.length) unsure();
  return out;
}

const utf8 = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });

/** Text as sql.js gives it; unsure for what it may decode otherwise (bad sequences, a leading BOM). */
function decode(t: Text, encoding: number): string {
  const b = t.text;
  let s: string;
  if (encoding === 1) {
    s = utf8.decode(b);
  } else {
    if (b.length % 2) unsure();
    const units = new Uint16Array(b.length / 2);
    const hi = encoding === 3 ? 0 : 1;
    for (let i = 0; i < units.length; i++) units[i] = (b[2 * i + hi] << 8) | b[2 * i + 1 - hi];
    for (let i = 0; i < units.length; i++) {
      const u = units[i];
      if (u >= 0xd800 && u < 0xdc00 && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000) i++;
      else if (u >= 0xd800 && u < 0xe000) unsure();
    }
    s = "";
    for (let i = 0; i < units.length; i += 8192) s += String.fromCharCode(...units.subarray(i, i + 8192));
  }
  if (s.startsWith("\ufeff")) unsure();
  return s;
}

const text = (c: Cell, encoding: number) => (isText(c) ? decode(c, encoding) : unsure());

/** Byte order, as the BINARY collation sorts. */
function compareBytes(a: Uint8Array, b: Uint8Array): number {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return a.length - b.length;
}

/** NOT LIKE 'sqlite_%': "sqlite" in any ASCII case, then at least one character before any NUL. */
function internal(name: string): boolean {
  const end = name.indexOf("\0");
  return (end < 0 ? name.length : end) > 6 && asciiUpper(name.slice(0, 6)) === "SQLITE";
}

interface SchemaRow {
  type: string;
  name: Cell;
  table: Cell;
  root: Cell;
  sql: Cell;
}

async function firstRows(
  pager: Pager,
  schema: SchemaRow[],
  entry: DataTableEntry,
  encoding: number,
  rowLimit: number,
): Promise<SqliteHead["first"]> {
  const row = schema.find((r) => r.type === "table" && isText(r.name) && decode(r.name, encoding) === entry.name);
  if (!row || typeof row.root !== "bigint" || row.sql === null) return undefined;
  const layout = parseCreateTable(text(row.sql, encoding));
  if (!layout) return undefined;
  // SQLite may scan an index holding every column instead of the table, in the index's order.
  const stored = layout.columns.length - (layout.rowidColumn >= 0 ? 1 : 0);
  for (const r of schema) {
    if (r.type !== "index" || !isText(r.table) || asciiUpper(decode(r.table, encoding)) !== asciiUpper(entry.name))
      continue;
    const width = r.sql === null ? layout.keyWidth : indexWidth(text(r.sql, encoding));
    if (width === undefined || width >= stored) return undefined;
  }
  const rows: unknown[][] = [];
  if (rowLimit > 0)
    await pager.scan(Number(row.root), (rowid, payload) => {
      const cells = record(payload);
      if (cells.length !== layout.columns.length) unsure();
      rows.push(
        cells.map((c, i) => {
          if (i === layout.rowidColumn) return c === null ? rowid : unsure();
          if (isText(c)) return decode(c, encoding);
          return layout.real[i] && typeof c === "bigint" ? Number(c) : c;
        }),
      );
      return rows.length < rowLimit;
    });
  return { columns: layout.columns, rows };
}

/**
 * The tables and views as the data viewer lists them, with the first rowLimit
 * rows of the first one when they are sure; null for a file that is not
 * surely a SQLite database. Reads at most `budget` times.
 */
export async function readSqliteHead(
  read: ReadAt,
  size: number,
  rowLimit: number,
  budget = PAGE_BUDGET,
): Promise<SqliteHead | null> {
  let pager: Pager;
  let schema: SchemaRow[];
  let tables: DataTableEntry[];
  let encoding: number;
  try {
    if (size < 512) return null;
    let reads = 1;
    const head = await read(0, Math.min(size, 4096));
    if (head.length < Math.min(size, 4096) || String.fromCharCode(...head.subarray(0, 16)) !== MAGIC) return null;
    const pageSize = u16(head, 16) === 1 ? 65536 : u16(head, 16);
    const usable = pageSize - head[20];
    const valid = (pageSize & (pageSize - 1)) === 0 && pageSize >= 512 && usable >= 480;
    if (!valid || head[18] < 1 || head[18] > 2 || head[19] < 1 || head[19] > 2) return null;
    if (head[21] !== 64 || head[22] !== 32 || head[23] !== 32 || u32(head, 44) > 4) return null;
    encoding = u32(head, 56) || 1;
    if (encoding > 3 || size < pageSize) return null;
    let page1 = head.subarray(0, pageSize);
    if (page1.length < pageSize) {
      reads++;
      page1 = await read(0, pageSize);
      if (page1.length < pageSize) return null;
    }
    const inHeader = u32(head, 28);
    const filePages = Math.floor(size / pageSize);
    const pages = inHeader > 0 && u32(head, 24) === u32(head, 92) ? Math.min(inHeader, filePages) : filePages;
    pager = new Pager(read, budget, pageSize, usable, pages, page1);
    pager.reads = reads;

    schema = [];
    await pager.scan(1, (_, payload) => {
      const cells = record(payload);
      if (cells.length !== 5) unsure();
      const [type, name, table, root, sql] = cells;
      schema.push({ type: text(type, encoding), name, table, root, sql });
      return true;
    });
    // "table" sorts before "view" in every encoding; names by their stored bytes.
    const listed: { entry: DataTableEntry; name: Uint8Array }[] = [];
    for (const r of schema) {
      if ((r.type !== "table" && r.type !== "view") || r.name === null) continue;
      if (!isText(r.name)) return null;
      const name = decode(r.name, encoding);
      if (!internal(name)) listed.push({ entry: { name, type: r.type }, name: r.name.text });
    }
    const rank = (l: (typeof listed)[number]) => (l.entry.type === "table" ? 0 : 1);
    listed.sort((a, b) => rank(a) - rank(b) || compareBytes(a.name, b.name));
    tables = listed.map((l) => l.entry);
  } catch {
    return null;
  }
  const entry = tables[0];
  if (entry?.type !== "table") return { tables };
  try {
    const first = await firstRows(pager, schema, entry, encoding, rowLimit);
    return first ? { tables, first } : { tables };
  } catch {
    return { tables };
  }
}
