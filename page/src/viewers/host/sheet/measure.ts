// Column widths from the first rows' texts.
import type { SheetTable } from "./table";
import { cellText } from "./table";

export const MIN_WIDTH = 64;
export const MAX_WIDTH = 360;
const MEASURED_ROWS = 200;
const MEASURED_CHARS = 80;
/** Past this many measurements the rest of the columns keep what they have. */
export const MEASURE_CALLS = 20000;

export interface TextMeasurer {
  font: string;
  measureText(text: string): { width: number };
}

function prepared(text: string): string {
  const lf = text.indexOf("\n");
  return (lf === -1 ? text : text.slice(0, lf)).slice(0, MEASURED_CHARS).replace(/[0-9]/g, "0");
}

function defaultContext(): TextMeasurer | null {
  if (typeof document === "undefined") return null;
  return document.createElement("canvas").getContext("2d");
}

/** Widths in pixels at zoom 1, one per column. */
export function measureColumns(t: SheetTable, context: TextMeasurer | null = defaultContext()): number[] {
  const largest = new Array<number>(t.cols).fill(0);
  const family = typeof document !== "undefined" && document.body ? getComputedStyle(document.body).fontFamily : "";
  const memo = new Map<string, number>();
  let calls = 0;
  let weight = "";
  const measure = (text: string): number | undefined => {
    if (!context) return text.length * 7;
    const key = weight + "\n" + text;
    const known = memo.get(key);
    if (known !== undefined) return known;
    if (calls >= MEASURE_CALLS) return undefined;
    calls += 1;
    const width = context.measureText(text).width;
    memo.set(key, width);
    return width;
  };
  const rows = Math.min(t.rows, MEASURED_ROWS);
  outer: for (let r = 0; r < rows; r++) {
    const w = r === 0 && t.header ? "600" : "400";
    if (w !== weight) {
      weight = w;
      if (context) context.font = `${weight} 13px ${family}`;
    }
    const cells = Math.min(t.cols, t.rowStart[r + 1] - t.rowStart[r]);
    for (let c = 0; c < cells; c++) {
      const text = cellText(t, r, c);
      if (text === "") continue;
      const width = measure(prepared(text));
      if (width === undefined) break outer;
      if (width > largest[c]) largest[c] = width;
    }
  }
  return largest.map((w) => Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, Math.ceil(w === 0 ? 0 : w + 16))));
}
