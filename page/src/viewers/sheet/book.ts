// Workbooks to sheets through the workbook library, read in the book worker.
import { TableBuilder, type SheetTable } from "../host/sheet/table";
import { SHEET_LIMITS } from "./odsRepeats";

interface Cell {
  t?: string;
  v?: unknown;
  w?: string;
}

type DenseRows = Array<Array<Cell | null | undefined> | undefined>;

interface Workbook {
  SheetNames: string[];
  Sheets: Record<string, unknown>;
  Workbook?: { Sheets?: Array<{ Hidden?: number } | undefined> };
}

/** The part of the workbook library this reader uses. */
export interface WorkbookLibrary {
  read(data: Uint8Array | ArrayBuffer, options: Record<string, unknown>): Workbook;
}

export const READ_OPTIONS = {
  type: "array",
  dense: true,
  cellStyles: false,
  cellFormula: false,
  cellHTML: false,
  sheetRows: SHEET_LIMITS.rows,
};

function cellTextOf(cell: Cell): string {
  if (cell.w !== undefined) return cell.w;
  const v = cell.v;
  if (v === undefined || v === null) return "";
  if (typeof v === "boolean") return v ? "TRUE" : "FALSE";
  if (v instanceof Date) return v.toLocaleString();
  return String(v);
}

function cellKindOf(cell: Cell): number {
  switch (cell.t) {
    case "n":
    case "d":
      return 1;
    case "b":
    case "e":
      return 2;
    default:
      return 0;
  }
}

/** One sheet's rows: the dense layout is the sheet itself, or its "!data". */
function denseRows(sheet: unknown): DenseRows {
  if (Array.isArray(sheet)) return sheet as DenseRows;
  return ((sheet as { "!data"?: DenseRows } | undefined)?.["!data"] ?? []) as DenseRows;
}

function fullRef(sheet: unknown): boolean {
  return typeof (sheet as { "!fullref"?: unknown } | undefined)?.["!fullref"] === "string";
}

/**
 * The workbook's shown sheets: hidden ones left out unless all are hidden.
 * `rowLimit` is the `sheetRows` the library was given.
 */
export function workbookSheets(book: Workbook, rowLimit = SHEET_LIMITS.rows): SheetTable[] {
  const names = book.SheetNames;
  let shown = names.filter((_, i) => !book.Workbook?.Sheets?.[i]?.Hidden);
  if (shown.length === 0) shown = names;
  return shown.map((name) => {
    const rows = denseRows(book.Sheets[name]);
    const builder = new TableBuilder();
    // Index loops: holes are missing rows and cells, which forEach would skip.
    for (let r = 0; r < rows.length; r++) {
      const row = rows[r];
      if (row) {
        for (let c = 0; c < row.length; c++) {
          const cell = row[c];
          if (cell) builder.cell(cellTextOf(cell), cellKindOf(cell));
          else builder.cell("", 0);
        }
      }
      builder.endRow();
    }
    const table = builder.done(name, false);
    // The library keeps the whole range in "!fullref" when it stopped at its row bound.
    if (rows.length >= rowLimit && fullRef(book.Sheets[name])) table.rowsCut = true;
    return table;
  });
}

/** The shown sheets of a workbook file; failures read "Could not read this workbook. …". */
export function readWorkbook(library: WorkbookLibrary, bytes: Uint8Array | ArrayBuffer): SheetTable[] {
  try {
    return workbookSheets(library.read(bytes, READ_OPTIONS));
  } catch (e) {
    throw new Error("Could not read this workbook. " + (e instanceof Error ? e.message : String(e)), { cause: e });
  }
}
