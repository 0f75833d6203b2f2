// One sheet as one string and three typed arrays: no object per cell.

/** 0 text, 1 number or date, 2 boolean, error or other. */
export type CellKind = 0 | 1 | 2;

export interface SheetTable {
  name: string;
  /** Rows up to the last one with a non-empty cell. */
  rows: number;
  /** The most cells any row keeps. */
  cols: number;
  /** Row 0 is a header row. */
  header: boolean;
  /** Every cell's text, in row order, with nothing between. */
  text: string;
  /** rows + 1 entries: the first cell of each row, then the cell count. */
  rowStart: Uint32Array;
  /** Per cell: the offset in text just after it. */
  cellEnd: Uint32Array;
  kind: Uint8Array;
}

/** The most UTF-16 units a cell keeps; longer texts end in an ellipsis. */
export const CELL_TEXT_LIMIT = 1000;

function capped(text: string): string {
  if (text.length <= CELL_TEXT_LIMIT) return text;
  let end = CELL_TEXT_LIMIT;
  // Never split a surrogate pair.
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return text.slice(0, end) + "…";
}

const BATCH = 65536;

function grown<T extends Uint32Array | Uint8Array>(array: T, need: number): T {
  if (need <= array.length) return array;
  let size = array.length * 2;
  while (size < need) size *= 2;
  const next = new (array.constructor as new (n: number) => T)(size);
  next.set(array);
  return next;
}

/** Builds a SheetTable cell by cell, row by row. */
export class TableBuilder {
  private parts: string[] = [];
  private chunks: string[] = [];
  private ends = new Uint32Array(1024);
  private kinds = new Uint8Array(1024);
  private starts = new Uint32Array(1024);
  /** Cells so far. */
  private count = 0;
  /** Rows closed so far. */
  private closed = 0;
  private pos = 0;
  private cols = 0;
  private lastFilledRow = 0;
  /** Cells kept when the current row began. */
  private rowFirst = 0;

  cell(text: string, kind: number): void {
    const kept = capped(text);
    this.parts.push(kept);
    this.pos += kept.length;
    this.ends = grown(this.ends, this.count + 1);
    this.kinds = grown(this.kinds, this.count + 1);
    this.ends[this.count] = this.pos;
    this.kinds[this.count] = kind;
    this.count += 1;
  }

  endRow(): void {
    // Trailing empties: a cell whose end equals the previous end.
    let n = this.count;
    while (n > this.rowFirst && this.ends[n - 1] === (n > 1 ? this.ends[n - 2] : 0)) n -= 1;
    // The dropped cells were empty, so only their parts go.
    this.parts.length -= this.count - n;
    this.count = n;
    this.pos = n > 0 ? this.ends[n - 1] : 0;
    this.closed += 1;
    this.starts = grown(this.starts, this.closed + 1);
    this.starts[this.closed] = n;
    const cells = n - this.rowFirst;
    if (cells > 0) {
      if (cells > this.cols) this.cols = cells;
      this.lastFilledRow = this.closed;
    }
    this.rowFirst = n;
    if (this.parts.length >= BATCH) {
      this.chunks.push(this.parts.join(""));
      this.parts = [];
    }
  }

  done(name: string, header: boolean): SheetTable {
    const rows = this.lastFilledRow;
    const cells = this.starts[rows];
    const textEnd = cells > 0 ? this.ends[cells - 1] : 0;
    this.chunks.push(this.parts.join(""));
    this.parts = [];
    const all = this.chunks.join("");
    this.chunks = [];
    return {
      name,
      rows,
      cols: this.cols,
      header: header && rows > 0,
      text: all.length === textEnd ? all : all.slice(0, textEnd),
      rowStart: this.starts.slice(0, rows + 1),
      cellEnd: this.ends.slice(0, cells),
      kind: this.kinds.slice(0, cells),
    };
  }
}

/** The text of row r, column c; "" beyond the row's cells. */
export function cellText(t: SheetTable, r: number, c: number): string {
  if (r >= t.rows) return "";
  const first = t.rowStart[r];
  if (c >= t.rowStart[r + 1] - first) return "";
  const i = first + c;
  return t.text.slice(i === 0 ? 0 : t.cellEnd[i - 1], t.cellEnd[i]);
}

/** The kind of row r, column c; 0 beyond the row's cells. */
export function cellKind(t: SheetTable, r: number, c: number): CellKind {
  if (r >= t.rows) return 0;
  const first = t.rowStart[r];
  if (c >= t.rowStart[r + 1] - first) return 0;
  return t.kind[first + c] as CellKind;
}

/** A, B, … Z, AA, … for column 0, 1, … */
export function columnName(column: number): string {
  let n = column + 1;
  let out = "";
  while (n > 0) {
    out = String.fromCharCode(65 + ((n - 1) % 26)) + out;
    n = Math.floor((n - 1) / 26);
  }
  return out;
}

/** Each buffer of the tables once, for a transfer list. */
export function tableBuffers(tables: readonly SheetTable[]): ArrayBuffer[] {
  const seen = new Set<ArrayBuffer>();
  for (const t of tables) for (const a of [t.rowStart, t.cellEnd, t.kind]) seen.add(a.buffer as ArrayBuffer);
  return [...seen];
}
