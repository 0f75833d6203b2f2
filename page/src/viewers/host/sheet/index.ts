// The sheet table and its grid, shared by the sheet and data viewers.
export { TableBuilder, cellText, cellKind, columnName, tableBuffers, CELL_TEXT_LIMIT } from "./table";
export type { SheetTable, CellKind } from "./table";
export { SheetGrid } from "./SheetGrid";
