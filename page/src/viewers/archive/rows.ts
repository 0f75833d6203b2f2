// Which rows of a long list to build: those in view and a few either side,
// so a folder of 100,000 members costs what the window shows.

/** Lists at most this long are built whole. */
export const WHOLE_LIST_ROWS = 500;
const OVERSCAN = 20;

export interface RowRange {
  start: number;
  end: number;
}

export function visibleRows(count: number, scrollTop: number, height: number, rowHeight: number): RowRange {
  if (count <= WHOLE_LIST_ROWS || rowHeight <= 0) return { start: 0, end: count };
  const first = Math.floor(Math.max(0, scrollTop) / rowHeight);
  const shown = Math.ceil(Math.max(height, rowHeight * OVERSCAN) / rowHeight);
  const start = Math.min(count, Math.max(0, first - OVERSCAN));
  return { start, end: Math.min(count, first + shown + OVERSCAN) };
}
