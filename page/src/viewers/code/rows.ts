// Very long lines cost the engine far more than their length: one line of a
// megabyte laid out unwrapped takes it most of a minute. Such lines are shown
// cut into rows of a bounded length; the tokenizer leaves them uncoloured
// anyway, so rows of cut lines are always plain.
import { LONGEST_LINE } from "../host/colour";

/** Lines longer than this are shown in rows of this many characters. */
const ROW_CHARS = LONGEST_LINE;

export interface Rows {
  /** The text of each row. */
  text: readonly string[];
  /**
   * When some line was cut: the line number (from 1) of each row, 0 for a row
   * that goes on with the line before it; and each line's first row.
   * Otherwise row i is line i + 1.
   */
  cut?: { numbers: Int32Array; firstRow: Int32Array };
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

/** The rows that show these lines. */
export function cutLines(lines: readonly string[], most = ROW_CHARS): Rows {
  if (!lines.some((line) => line.length > most)) return { text: lines };
  const text: string[] = [];
  const numbers: number[] = [];
  const firstRow = new Int32Array(lines.length);
  lines.forEach((line, i) => {
    firstRow[i] = text.length;
    let at = 0;
    do {
      let end = Math.min(line.length, at + most);
      // Never split a surrogate pair.
      if (end < line.length && isHighSurrogate(line.charCodeAt(end - 1))) end--;
      text.push(line.slice(at, end));
      numbers.push(at === 0 ? i + 1 : 0);
      at = end;
    } while (at < line.length);
  });
  return { text, cut: { numbers: Int32Array.from(numbers), firstRow } };
}

/** The number of rows line i takes. */
export function rowSpan(rows: Rows, line: number): number {
  if (!rows.cut) return 1;
  const { firstRow } = rows.cut;
  return (line + 1 < firstRow.length ? firstRow[line + 1] : rows.text.length) - firstRow[line];
}
