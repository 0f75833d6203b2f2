// Delimited text to one sheet: decoding, delimiter detection, parsing and the
// number test. Runs in the CSV worker; Node tests call it directly.
import { TableBuilder, type SheetTable } from "../host/sheet/table";

/** The whole buffer as text: UTF-16 by its mark, else strict UTF-8, else Windows-1252. */
export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}

const LF = 10;
const CR = 13;
const QUOTE = 34;
const SAMPLE = 65536;
const SAMPLE_LINES = 50;

/** The delimiter the text most likely uses. */
export function detectDelimiter(text: string, ext: string): string {
  const candidates = ext === "tsv" || ext === "tab" ? ["\t", ",", ";", "|"] : [",", ";", "\t", "|"];
  const codes = candidates.map((c) => c.charCodeAt(0));
  const lines: number[][] = [];
  let counts = [0, 0, 0, 0];
  let quoted = false;
  const end = Math.min(text.length, SAMPLE);
  for (let i = 0; i < end && lines.length < SAMPLE_LINES; i++) {
    const ch = text.charCodeAt(i);
    if (ch === QUOTE) quoted = !quoted;
    else if (quoted) continue;
    // A lone CR closes a line too, as the parser reads it.
    else if (ch === LF || (ch === CR && text.charCodeAt(i + 1) !== LF)) {
      lines.push(counts);
      counts = [0, 0, 0, 0];
    } else {
      const j = codes.indexOf(ch);
      if (j !== -1) counts[j] += 1;
    }
  }
  if (end === text.length && lines.length < SAMPLE_LINES && counts.some((n) => n > 0)) lines.push(counts);
  let choice = candidates[0] === "\t" ? "\t" : ",";
  let best = 0;
  candidates.forEach((candidate, j) => {
    const seen = new Map<number, number>();
    for (const line of lines) if (line[j] > 0) seen.set(line[j], (seen.get(line[j]) ?? 0) + 1);
    let score = 0;
    for (const [value, n] of seen) score = Math.max(score, n * 1000 + value);
    if (score > best) {
      best = score;
      choice = candidate;
    }
  });
  return choice;
}

const NUM = /^[-+(]?[$€£¥]?\s?(?:\d{1,3}(?:[,.\u00A0\u202F ]\d{3})+|\d*)(?:[.,]\d+)?(?:[eE][-+]?\d+)?\)?\s?[%€]?$/;
const DATE =
  /^(?:\d{1,4}[-/.]\d{1,2}[-/.]\d{1,4}(?:[ T]\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+\-\u2212]\d{2}:?\d{2})?)?|\d{1,2}:\d{2}(?::\d{2})?)$/;

/** Digits with at most one "." that a digit follows: NUM matches them. */
function plainNumber(text: string): boolean {
  const n = text.length;
  let dot = -1;
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) continue;
    if (c !== 46 || dot !== -1) return false;
    dot = i;
  }
  return dot !== n - 1;
}

/** Whether NUM or DATE can match a trimmed text that begins with c. */
function canBegin(c: number): boolean {
  if (c >= 48 && c <= 57) return true;
  // - + ( $ . , e E € £ ¥
  return (
    c === 45 ||
    c === 43 ||
    c === 40 ||
    c === 36 ||
    c === 46 ||
    c === 44 ||
    c === 101 ||
    c === 69 ||
    c === 0x20ac ||
    c === 0xa3 ||
    c === 0xa5
  );
}

/** Whether a field reads as a number or a date. */
export function looksNumeric(text: string): boolean {
  if (text === "" || text.length > 40) return false;
  if (plainNumber(text)) return true;
  const t = text.trim();
  if (!canBegin(t.charCodeAt(0)) || !/\d/.test(t)) return false;
  return NUM.test(t) || DATE.test(t);
}

/** Parses text into rows of fields, calling cell and endRow as it goes. */
export function parseDelimited(text: string, d: string, cell: (field: string) => void, endRow: () => void): void {
  const n = text.length;
  if (n === 0) return;
  const dc = d.charCodeAt(0);
  let i = 0;
  for (;;) {
    let field: string;
    if (text.charCodeAt(i) === QUOTE) {
      let parts = "";
      let from = i + 1;
      for (;;) {
        const q = text.indexOf('"', from);
        if (q === -1) {
          parts += text.slice(from);
          i = n;
          break;
        }
        parts += text.slice(from, q);
        if (text.charCodeAt(q + 1) === QUOTE) {
          parts += '"';
          from = q + 2;
        } else {
          i = q + 1;
          break;
        }
      }
      // Anything after the closing quote up to the field's end.
      let j = i;
      while (j < n) {
        const ch = text.charCodeAt(j);
        if (ch === dc || ch === CR || ch === LF) break;
        j++;
      }
      field = j > i ? parts + text.slice(i, j) : parts;
      i = j;
    } else {
      let j = i;
      while (j < n) {
        const ch = text.charCodeAt(j);
        if (ch === dc || ch === CR || ch === LF) break;
        j++;
      }
      field = text.slice(i, j);
      i = j;
    }
    cell(field);
    if (i >= n) {
      endRow();
      return;
    }
    const ch = text.charCodeAt(i);
    if (ch === dc) {
      i++;
      if (i >= n) {
        cell("");
        endRow();
        return;
      }
      continue;
    }
    i += ch === CR && text.charCodeAt(i + 1) === LF ? 2 : 1;
    endRow();
    if (i >= n) return;
  }
}

/** A delimited-text file as one sheet whose first row is the header. */
export function readCsv(bytes: Uint8Array, ext: string): SheetTable {
  let text = decodeText(bytes);
  let d: string;
  const sep = /^sep=(.)(\r?\n)/s.exec(text);
  if (sep && sep[1] !== "\r" && sep[1] !== "\n") {
    d = sep[1];
    text = text.slice(sep[0].length);
  } else d = detectDelimiter(text, ext);
  const builder = new TableBuilder();
  parseDelimited(
    text,
    d,
    (field) => builder.cell(field, looksNumeric(field) ? 1 : 0),
    () => builder.endRow(),
  );
  return builder.done("Sheet", true);
}
