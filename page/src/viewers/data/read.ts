// SQLite databases and Parquet files as sheet tables. Runs in the data
// worker; Node tests call it with the real libraries.
import { TableBuilder, type SheetTable } from "../host/sheet/table";
import { TIME_LIMIT_TEXT } from "../host/timeLimit";

/** The most rows read from one table. */
export const ROW_LIMIT = 100000;
/** Rows of a Parquet file shown before the rest is read. */
export const HEAD_ROWS = 1000;
/** Steps between two looks at shouldStop. */
const STOP_EVERY = 1024;

interface Statement {
  step(): boolean;
  get(params: null, config: { useBigInt: boolean }): unknown[];
  getColumnNames(): string[];
  free(): boolean;
}
interface Database {
  prepare(sql: string): Statement;
  close(): void;
}
/** The part of sql.js this reader uses. */
export interface SqlLibrary {
  Database: new (data: Uint8Array) => Database;
}
/** A file read in slices: an ArrayBuffer, or ranges of the file itself. */
export interface AsyncBytes {
  byteLength: number;
  slice(start: number, end?: number): ArrayBuffer | Promise<ArrayBuffer>;
}
/** The part of hyparquet (with its compressors) this reader uses. */
export interface ParquetLibrary {
  parquetMetadataAsync(file: AsyncBytes): Promise<{ num_rows: bigint | number; schema?: SchemaElement[] }>;
  parquetSchema(metadata: unknown): { children: Array<{ element: { name: string } }> };
  parquetReadObjects(options: {
    file: AsyncBytes;
    metadata?: unknown;
    compressors?: unknown;
    rowStart: number;
    rowEnd: number;
  }): Promise<Array<Record<string, unknown>>>;
  compressors?: unknown;
}

export interface DataTableEntry {
  name: string;
  type: "table" | "view";
}

export type DataSource =
  | { kind: "SQLite database"; tables: DataTableEntry[]; db: Database }
  | {
      kind: "Parquet file";
      tables: DataTableEntry[];
      file: AsyncBytes;
      metadata: unknown;
      columns: string[];
      rows: number;
      parquet: ParquetLibrary;
    };

export interface TableRows {
  /** The table's full row count. */
  rows: number;
  table: SheetTable;
}

const quoted = (name: string) => '"' + name.replaceAll('"', '""') + '"';

/** The kind of data file that starts with head. */
export function dataKind(head: Uint8Array): "sqlite" | "parquet" | null {
  const magic = String.fromCharCode(...head.subarray(0, 16));
  if (magic.startsWith("SQLite format 3")) return "sqlite";
  if (magic.startsWith("PAR1")) return "parquet";
  return null;
}

export const notDataText = (ext: string) =>
  ext === "parquet" ? "This is not a Parquet file." : "This is not a SQLite database.";

/** Opens a SQLite database from its bytes. */
export async function openSqlite(sql: () => Promise<SqlLibrary>, bytes: ArrayBuffer): Promise<DataSource> {
  const SQL = await sql();
  const db = new SQL.Database(new Uint8Array(bytes));
  try {
    const list = db.prepare(
      "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY type, name",
    );
    const tables: DataTableEntry[] = [];
    try {
      while (list.step()) {
        const [name, type] = list.get(null, { useBigInt: false });
        tables.push({ name: String(name), type: type === "view" ? "view" : "table" });
      }
    } finally {
      list.free();
    }
    return { kind: "SQLite database", tables, db };
  } catch (e) {
    db.close();
    throw e;
  }
}

interface SchemaElement {
  num_children?: number;
}

/** How deep a Parquet schema's columns may nest; the library builds the tree by recursion. */
export const MAX_SCHEMA_DEPTH = 100;

/** Throws the viewer's sentence for a flat schema list that nests past the bound. */
export function checkSchemaDepth(schema: SchemaElement[], most = MAX_SCHEMA_DEPTH): void {
  // Children still to come at each open level.
  const open: number[] = [];
  for (const element of schema) {
    while (open.length > 0 && open[open.length - 1] === 0) open.pop();
    if (open.length > 0) open[open.length - 1]--;
    const children = element.num_children ?? 0;
    if (children > 0) {
      open.push(children);
      if (open.length > most) throw new Error(`Its columns nest more than ${most} levels deep.`);
    }
  }
}

/** Opens a Parquet file by its metadata; rows are read from file when asked. */
export async function openParquet(parquet: () => Promise<ParquetLibrary>, file: AsyncBytes): Promise<DataSource> {
  const lib = await parquet();
  const metadata = await lib.parquetMetadataAsync(file);
  checkSchemaDepth(metadata.schema ?? []);
  const columns = lib.parquetSchema(metadata).children.map((c) => c.element.name);
  return {
    kind: "Parquet file",
    tables: [{ name: "Data", type: "table" }],
    file,
    metadata,
    columns,
    rows: Number(metadata.num_rows),
    parquet: lib,
  };
}

/** Opens bytes by their content; the libraries load only when needed. */
export async function readData(
  sql: () => Promise<SqlLibrary>,
  parquet: () => Promise<ParquetLibrary>,
  bytes: ArrayBuffer,
  ext: string,
): Promise<DataSource> {
  const kind = dataKind(new Uint8Array(bytes, 0, Math.min(16, bytes.byteLength)));
  if (kind === "sqlite") return openSqlite(sql, bytes);
  if (kind === "parquet") return openParquet(parquet, bytes);
  throw new Error(notDataText(ext));
}

/** A value's cell text and kind. */
export function valueCell(v: unknown): [string, number] {
  if (v === null || v === undefined) return ["", 0];
  if (typeof v === "number" || typeof v === "bigint") return [String(v), 1];
  if (typeof v === "boolean") return [v ? "true" : "false", 2];
  if (v instanceof Date) return Number.isNaN(v.getTime()) ? ["", 1] : [v.toISOString(), 1];
  if (v instanceof Uint8Array) return [`‹${v.length} bytes›`, 2];
  if (typeof v === "object")
    return [JSON.stringify(v, (_, x: unknown) => (typeof x === "bigint" ? x.toString() : x)), 0];
  return [String(v), 0];
}

/** A sheet table of a row of column names, then rows of values. */
export function rowsTable(name: string, columns: string[], rows: Iterable<Iterable<unknown>>): SheetTable {
  const out = new TableBuilder();
  for (const column of columns) out.cell(column, 0);
  out.endRow();
  for (const row of rows) {
    for (const v of row) out.cell(...valueCell(v));
    out.endRow();
  }
  return out.done(name, true);
}

function stopped(): never {
  throw new Error(TIME_LIMIT_TEXT);
}

function countRows(db: Database, entry: DataTableEntry, shouldStop: () => boolean): number {
  let stmt: Statement | undefined;
  try {
    if (entry.type === "table") {
      stmt = db.prepare("SELECT COUNT(*) FROM " + quoted(entry.name));
      return stmt.step() ? Number(stmt.get(null, { useBigInt: false })[0]) : 0;
    }
    // A view may be endless: step it from here, where the time limit is seen.
    stmt = db.prepare("SELECT 1 FROM " + quoted(entry.name));
    let n = 0;
    while (stmt.step()) if (++n % STOP_EVERY === 0 && shouldStop()) stopped();
    return n;
  } catch (e) {
    if (e instanceof Error && e.message === TIME_LIMIT_TEXT) throw e;
    return 0;
  } finally {
    stmt?.free();
  }
}

/** The full count and the first rows of table index, after a row of column names. */
export async function readTable(
  source: DataSource,
  index: number,
  shouldStop: () => boolean,
  onHead?: (head: SheetTable) => void,
): Promise<TableRows> {
  const entry = source.tables[index];
  if (!entry) throw new Error("There is no such table.");
  if (source.kind === "SQLite database") {
    const builder = new TableBuilder();
    const rows = countRows(source.db, entry, shouldStop);
    const stmt = source.db.prepare(`SELECT * FROM ${quoted(entry.name)} LIMIT ${ROW_LIMIT}`);
    try {
      for (const name of stmt.getColumnNames()) builder.cell(name, 0);
      builder.endRow();
      let n = 0;
      while (stmt.step()) {
        for (const v of stmt.get(null, { useBigInt: true })) builder.cell(...valueCell(v));
        builder.endRow();
        if (++n % STOP_EVERY === 0 && shouldStop()) stopped();
      }
    } finally {
      stmt.free();
    }
    return { rows, table: builder.done(entry.name, true) };
  }
  const { columns, rows, parquet } = source;
  const read = async (rowEnd: number) => {
    const objects = await parquet.parquetReadObjects({
      file: source.file,
      metadata: source.metadata,
      compressors: parquet.compressors,
      rowStart: 0,
      rowEnd,
    });
    const values = objects.map((row) => columns.map((name) => row[name]));
    return { rows, table: rowsTable("Data", columns, values) };
  };
  const limit = Math.min(rows, ROW_LIMIT);
  if (onHead && limit > HEAD_ROWS) onHead((await read(HEAD_ROWS)).table);
  return read(limit);
}

export function closeData(source: DataSource): void {
  if (source.kind === "SQLite database") source.db.close();
}
