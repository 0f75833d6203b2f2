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
  /** Rows past the viewer's row limit were left out. */
  rowsCut?: boolean;
}

/** The most UTF-16 units a cell keeps; longer texts end in an ellipsis. */
export const CELL_TEXT_LIMIT = 1000;

/** Text units turned into a string at once, at a row's end. */
const UNITS = 1 << 16;

const ascii = new TextDecoder("utf-8");
const utf16 = new TextDecoder("utf-16le", { ignoreBOM: true });

/** units as a string, unit for unit (TextDecoder alone would replace a lone surrogate). */
function unitsText(units: Uint16Array, scratch: Uint8Array, widest: number): string {
  if (widest < 0x80) {
    scratch.set(units);
    return ascii.decode(scratch.subarray(0, units.length));
  }
  let paired = true;
  if (widest >= 0xd800)
    for (let i = 0; i < units.length; i++) {
      const c = units[i];
      if (c >= 0xd800 && c <= 0xdfff) {
        paired = false;
        break;
      }
    }
  if (paired) return utf16.decode(units);
  const out: string[] = [];
  for (let i = 0; i < units.length; i += 8192)
    out.push(String.fromCharCode.apply(null, units.subarray(i, i + 8192) as unknown as number[]));
  return out.join("");
}

function grown<T extends Uint32Array | Uint8Array | Uint16Array>(array: T, need: number): T {
  if (need <= array.length) return array;
  let size = array.length * 2;
  while (size < need) size *= 2;
  const next = new (array.constructor as new (n: number) => T)(size);
  next.set(array);
  return next;
}

/**
 * Builds a SheetTable cell by cell, row by row. A cell's text is taken in
 * pieces (take) and closed with its kind (close), or given whole (cell).
 */
export class TableBuilder {
  /** The text since the last flush, unit by unit. */
  protected units = new Uint16Array(UNITS);
  /** Units in `units`. */
  protected at = 0;
  /** Where the open cell begins in `units`. */
  protected cellFrom = 0;
  /** The OR of the units since the last flush. */
  private widest = 0;
  /** The text offset of units[0]. */
  private base = 0;
  private texts: string[] = [];
  private scratch = new Uint8Array(UNITS);
  private ends = new Uint32Array(1024);
  private kinds = new Uint8Array(1024);
  private starts = new Uint32Array(1024);
  /** Cells so far. */
  private count = 0;
  /** Rows closed so far. */
  private closed = 0;
  private cols = 0;
  private lastFilledRow = 0;
  /** Cells kept when the current row began. */
  private rowFirst = 0;

  /** Adds src[from, to) to the open cell; past the cap only whether there is more counts. */
  take(src: string, from: number, to: number): void {
    const room = this.cellFrom + CELL_TEXT_LIMIT + 1 - this.at;
    if (room <= 0 || to <= from) return;
    if (to - from > room) to = from + room;
    let p = this.at;
    if (p + to - from > this.units.length) this.units = grown(this.units, p + to - from);
    const units = this.units;
    let w = this.widest;
    for (let k = from; k < to; k++) {
      const c = src.charCodeAt(k);
      units[p++] = c;
      w |= c;
    }
    this.at = p;
    this.widest = w;
  }

  /** Closes the open cell as kind; a text over the cap ends in an ellipsis. */
  close(kind: number): void {
    if (this.at - this.cellFrom > CELL_TEXT_LIMIT) {
      let end = this.cellFrom + CELL_TEXT_LIMIT;
      // Never split a surrogate pair.
      const last = this.units[end - 1];
      if (last >= 0xd800 && last <= 0xdbff) end -= 1;
      this.units[end] = 0x2026;
      this.widest |= 0x2026;
      this.at = end + 1;
    }
    if (this.count + 1 > this.ends.length) {
      this.ends = grown(this.ends, this.count + 1);
      this.kinds = grown(this.kinds, this.count + 1);
    }
    this.ends[this.count] = this.base + this.at;
    this.kinds[this.count] = kind;
    this.count += 1;
    this.cellFrom = this.at;
  }

  cell(text: string, kind: number): void {
    this.take(text, 0, text.length);
    this.close(kind);
  }

  endRow(): void {
    // Trailing empties: a cell whose end equals the previous end. They add
    // no text, so the text stays as it is.
    let n = this.count;
    while (n > this.rowFirst && this.ends[n - 1] === (n > 1 ? this.ends[n - 2] : 0)) n -= 1;
    this.count = n;
    this.closed += 1;
    this.starts = grown(this.starts, this.closed + 1);
    this.starts[this.closed] = n;
    const cells = n - this.rowFirst;
    if (cells > 0) {
      if (cells > this.cols) this.cols = cells;
      this.lastFilledRow = this.closed;
    }
    this.rowFirst = n;
    if (this.at >= UNITS) this.flush();
  }

  /** Forgets the open row: its cells and the open cell. */
  drop(): void {
    this.count = this.rowFirst;
    this.at = this.cellFrom = (this.count > 0 ? this.ends[this.count - 1] : 0) - this.base;
  }

  /** Rows closed so far. */
  get rowCount(): number {
    return this.closed;
  }

  /** The text since the last flush. */
  private unflushed(): string {
    if (this.scratch.length < this.at) this.scratch = new Uint8Array(this.units.length);
    return unitsText(this.units.subarray(0, this.at), this.scratch, this.widest);
  }

  private flush(): void {
    this.texts.push(this.unflushed());
    this.base += this.at;
    this.at = this.cellFrom = 0;
    this.widest = 0;
  }

  /** The rows closed so far as a table; the builder goes on. */
  snapshot(name: string, header: boolean): SheetTable {
    return this.table(name, header, [...this.texts, this.unflushed()]);
  }

  done(name: string, header: boolean): SheetTable {
    this.flush();
    const texts = this.texts;
    this.texts = [];
    return this.table(name, header, texts);
  }

  private table(name: string, header: boolean, texts: string[]): SheetTable {
    const rows = this.lastFilledRow;
    const cells = this.starts[rows];
    const textEnd = cells > 0 ? this.ends[cells - 1] : 0;
    const all = texts.join("");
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
