// Where the grid's rows and columns go for one viewport.
import type { SheetTable } from "./table";

export const ROW_HEIGHT = 22;
export const EXTRA_ROWS = 8;
export const EXTRA_WIDTH = 200;

export interface Viewport {
  /** Virtual scroll place of the view's top left. */
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface GridLayout {
  rowH: number;
  /** Header rows in the head: 0 or 1. */
  h: number;
  headH: number;
  /** Row-head width. */
  w: number;
  /** Column offsets from the first column: columns + 1 entries. */
  offsets: number[];
  /** Body rows shown. */
  m: number;
  /** Virtual canvas size. */
  width: number;
  height: number;
  rowFrom: number;
  rowTo: number;
  colFrom: number;
  colTo: number;
  /** Row elements are keyed by body row mod k. */
  k: number;
}

/** The number of offsets ≤ x (offsets ascending). */
function countAtMost(offsets: readonly number[], x: number): number {
  let lo = 0;
  let hi = offsets.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid] <= x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function columnOffsets(widths: readonly number[], zoom: number, fill: number): number[] {
  const offsets = [0];
  let x = 0;
  for (const width of widths) offsets.push((x += Math.round(width * zoom)));
  const pad = Math.round(64 * zoom);
  while (x < fill) offsets.push((x += pad));
  return offsets;
}

export function rowHeadWidth(rows: number, zoom: number): number {
  return Math.round((Math.max(String(rows).length, 2) * 7.5 + 20) * zoom);
}

export function gridLayout(
  table: Pick<SheetTable, "rows" | "header">,
  widths: readonly number[],
  zoom: number,
  view: Viewport,
  offsetsOf: (fill: number) => number[] = (fill) => columnOffsets(widths, zoom, fill),
): GridLayout {
  const rowH = Math.round(ROW_HEIGHT * zoom);
  const h = table.header ? 1 : 0;
  const headH = rowH * (1 + h);
  const w = rowHeadWidth(table.rows, zoom);
  const offsets = offsetsOf(view.width - w);
  const columns = offsets.length - 1;
  const m = Math.max(table.rows - h, Math.ceil((view.height - headH) / rowH));
  const rowFrom = Math.max(0, Math.floor(view.top / rowH) - EXTRA_ROWS);
  const rowTo = Math.min(m, Math.ceil((view.top + view.height) / rowH) + EXTRA_ROWS);
  const colFrom = Math.max(0, countAtMost(offsets, view.left - EXTRA_WIDTH) - 1);
  const colTo = Math.min(columns, countAtMost(offsets, view.left + view.width - w + EXTRA_WIDTH));
  let k = 64;
  while (k < rowTo - rowFrom) k *= 2;
  return {
    rowH,
    h,
    headH,
    w,
    offsets,
    m,
    width: w + offsets[columns],
    height: headH + m * rowH,
    rowFrom,
    rowTo,
    colFrom,
    colTo,
    k,
  };
}
