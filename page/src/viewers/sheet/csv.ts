// Delimited text to one sheet: decoding, delimiter detection, parsing and the
// number test. Runs in the CSV worker; Node tests call it directly.
import { TableBuilder, type SheetTable } from "../host/sheet/table";

const LF = 10;
const CR = 13;
const QUOTE = 34;
const HASH = 35;
const SAMPLE = 65536;
const SAMPLE_LINES = 50;

/** The delimiter the text most likely uses: lines that begin with "#" are
 * comments and do not count, and a tab file that has tabs outside them is read
 * with tabs. */
export function detectDelimiter(text: string, ext: string): string {
  const tabFile = ext === "tsv" || ext === "tab";
  const candidates = tabFile ? ["\t", ",", ";", "|"] : [",", ";", "\t", "|"];
  const codes = candidates.map((c) => c.charCodeAt(0));
  const lines: number[][] = [];
  let counts = [0, 0, 0, 0];
  let quoted = false;
  const end = Math.min(text.length, SAMPLE);
  for (let i = 0; i < end && lines.length < SAMPLE_LINES; i++) {
    const ch = text.charCodeAt(i);
    const lineStart = i === 0 || (!quoted && (text.charCodeAt(i - 1) === LF || text.charCodeAt(i - 1) === CR));
    if (lineStart && ch === HASH) {
      while (i + 1 < end && text.charCodeAt(i + 1) !== LF && text.charCodeAt(i + 1) !== CR) i++;
      if (text.charCodeAt(i + 1) === CR && text.charCodeAt(i + 2) === LF) i++;
      i++;
      continue;
    }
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
  if (tabFile && lines.some((line) => line[0] > 0)) return "\t";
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

/** Where the parser puts what it reads. */
export interface FieldSink {
  /** src[from, to) belongs to the open field. */
  text(src: string, from: number, to: number): void;
  /** The open field ends. */
  field(): void;
  row(): void;
  /** The open row is not complete: forget its fields. */
  drop(): void;
}

/**
 * Parses text into the sink and answers where the rows it could not finish
 * begin. With `final` false, a row that may go on in the text to come is
 * dropped and left for the next call; with `final`, the text is the rest of
 * the file.
 */
export function parseRows(text: string, dc: number, out: FieldSink, final: boolean): number {
  const n = text.length;
  if (n === 0) return 0;
  let i = 0;
  let rowAt = 0;
  for (;;) {
    if (text.charCodeAt(i) === QUOTE) {
      let from = i + 1;
      for (;;) {
        const q = text.indexOf('"', from);
        // A quote at the end may be the first of a doubled one.
        if (!final && (q === -1 || q + 1 === n)) {
          out.drop();
          return rowAt;
        }
        if (q === -1) {
          out.text(text, from, n);
          i = n;
          break;
        }
        if (text.charCodeAt(q + 1) === QUOTE) {
          out.text(text, from, q + 1);
          from = q + 2;
        } else {
          out.text(text, from, q);
          i = q + 1;
          break;
        }
      }
    }
    // The field, or anything after its closing quote, up to its end.
    let j = i;
    while (j < n) {
      const ch = text.charCodeAt(j);
      if (ch === dc || ch === LF || ch === CR) break;
      j++;
    }
    if (j > i) out.text(text, i, j);
    i = j;
    // The field's end, or a row's, may come with the next text.
    if (!final && i >= n - 1) {
      out.drop();
      return rowAt;
    }
    out.field();
    if (i >= n) {
      out.row();
      return n;
    }
    const ch = text.charCodeAt(i);
    if (ch === dc) {
      i++;
      if (i >= n) {
        out.field();
        out.row();
        return n;
      }
      continue;
    }
    i += ch === CR && text.charCodeAt(i + 1) === LF ? 2 : 1;
    out.row();
    rowAt = i;
    if (i >= n) return n;
  }
}

/** Parses the whole text into rows of fields, calling cell and endRow as it goes. */
export function parseDelimited(text: string, d: string, cell: (field: string) => void, endRow: () => void): void {
  let open = "";
  parseRows(
    text,
    d.charCodeAt(0),
    {
      text: (src, from, to) => (open += src.slice(from, to)),
      field: () => {
        cell(open);
        open = "";
      },
      row: endRow,
      drop: () => undefined,
    },
    true,
  );
}

const isDigit = (c: number) => c >= 48 && c <= 57;

/**
 * Whether units[from, to) reads as a number or a date, as looksNumeric does
 * with text(): the common shapes (digits with one dot, a percentage, a
 * yyyy-mm-dd day) and what cannot begin a number are told without it.
 */
function numericUnits(units: Uint16Array, from: number, to: number, field: CsvTable): boolean {
  const n = to - from;
  if (n === 0 || n > 40) return false;
  let dot = -1;
  let k = from;
  for (; k < to; k++) {
    const c = units[k];
    if (isDigit(c)) continue;
    if (c !== 46 || dot !== -1) break;
    dot = k;
  }
  if (k === to && dot !== to - 1) return true;
  // 12%, 1.5%
  if (k === to - 1 && units[k] === 37 && k > from && dot !== from && dot !== k - 1) return true;
  if (
    n === 10 &&
    units[from + 4] === 45 &&
    units[from + 7] === 45 &&
    isDigit(units[from]) &&
    isDigit(units[from + 1]) &&
    isDigit(units[from + 2]) &&
    isDigit(units[from + 3]) &&
    isDigit(units[from + 5]) &&
    isDigit(units[from + 6]) &&
    isDigit(units[from + 8]) &&
    isDigit(units[from + 9])
  )
    return true;
  // Printable ASCII is never trimmed.
  const c = units[from];
  if (c > 32 && c < 127 && !canBegin(c)) return false;
  return looksNumeric(field.fieldText());
}

/** A table of delimited text: each field's kind by the number test. */
class CsvTable extends TableBuilder implements FieldSink {
  /** The open field's one piece of source, while it has one. */
  private src = "";
  private from = 0;
  private to = 0;
  private pieces = 0;

  text(src: string, from: number, to: number): void {
    this.take(src, from, to);
    this.src = src;
    this.from = from;
    this.to = to;
    this.pieces += 1;
  }
  field(): void {
    const kind = numericUnits(this.units, this.cellFrom, this.at, this) ? 1 : 0;
    this.pieces = 0;
    this.close(kind);
  }
  row(): void {
    this.endRow();
  }
  drop(): void {
    this.pieces = 0;
    super.drop();
  }

  /** The open field's text, at most 40 units of it. */
  fieldText(): string {
    if (this.pieces === 1 && this.to - this.from <= 40) return this.src.slice(this.from, this.to);
    let out = "";
    for (let k = this.cellFrom; k < this.at && k < this.cellFrom + 41; k++) out += String.fromCharCode(this.units[k]);
    return out;
  }
}

type Encoding = "utf-8" | "utf-16le" | "utf-16be" | "windows-1252";

/**
 * Delimited text read as its bytes come: each part is decoded and its whole
 * rows parsed at once. UTF-16 by its mark, else strict UTF-8; one byte that is
 * not UTF-8 starts the whole over as Windows-1252.
 */
export class CsvReader {
  private parts: Uint8Array[] = [];
  private size = 0;
  private decoder: TextDecoder | null = null;
  private table = new CsvTable();
  /** Decoded text not yet parsed: from the start of an unfinished row. */
  private pending = "";
  /** The unfinished rest the last parse left; the next waits for as much again. */
  private rest = 0;
  /** The delimiter's code, -1 until known. */
  private dc = -1;
  private replays = 0;

  constructor(private readonly ext: string) {}

  push(bytes: Uint8Array): void {
    if (bytes.length === 0) return;
    this.parts.push(bytes);
    this.size += bytes.length;
    if (this.decoder) this.feed(bytes, false);
    else if (this.size >= 2) this.replay(this.encodingOf());
  }

  /** The rows read so far as a table, or null before the first. */
  head(): SheetTable | null {
    return this.table.rowCount > 0 ? this.table.snapshot("Sheet", true) : null;
  }

  finish(): SheetTable {
    if (!this.decoder) this.replay(this.encodingOf());
    this.feed(new Uint8Array(0), true);
    this.parts = [];
    return this.table.done("Sheet", true);
  }

  private encodingOf(): Encoding {
    const first = this.parts[0];
    const a = first[0];
    const b = first.length > 1 ? first[1] : this.parts[1]?.[0];
    if (a === 0xff && b === 0xfe) return "utf-16le";
    if (a === 0xfe && b === 0xff) return "utf-16be";
    return "utf-8";
  }

  /** Reads every part so far again, as encoding. */
  private replay(encoding: Encoding): void {
    this.decoder = new TextDecoder(encoding, { fatal: encoding === "utf-8" });
    this.table = new CsvTable();
    this.pending = "";
    this.rest = 0;
    this.dc = -1;
    // A failure on the way replays the parts itself.
    const replays = ++this.replays;
    for (const part of this.parts) {
      this.feed(part, false);
      if (this.replays !== replays) return;
    }
  }

  private feed(bytes: Uint8Array, final: boolean): void {
    let text: string;
    try {
      text = this.decoder!.decode(bytes, { stream: !final });
    } catch {
      // Windows-1252 decodes any byte: the replay ends.
      this.replay("windows-1252");
      if (final) this.feed(bytes, true);
      return;
    }
    this.pending = this.pending.length > 0 ? this.pending + text : text;
    if (!final && this.pending.length < Math.max(2 * this.rest, 1)) return;
    if (this.dc === -1) {
      // The delimiter is found in the first SAMPLE units of the whole text.
      if (!final && this.pending.length <= SAMPLE) return;
      const sep = /^sep=(.)(\r?\n)/s.exec(this.pending);
      if (sep && sep[1] !== "\r" && sep[1] !== "\n") {
        this.dc = sep[1].charCodeAt(0);
        this.pending = this.pending.slice(sep[0].length);
      } else this.dc = detectDelimiter(this.pending, this.ext).charCodeAt(0);
    }
    const at = parseRows(this.pending, this.dc, this.table, final);
    this.pending = at === 0 ? this.pending : this.pending.slice(at);
    this.rest = this.pending.length;
  }
}

/** A delimited-text file as one sheet whose first row is the header. */
export function readCsv(bytes: Uint8Array, ext: string): SheetTable {
  const reader = new CsvReader(ext);
  reader.push(bytes);
  return reader.finish();
}

/**
 * A file's bytes to one sheet as they come; the rows of the first part that
 * has any are handed to `head` while the rest is read, unless it was all. Fed by the loaders'
 * streamRanges, which starts it over after a change.
 */
export class CsvSink {
  private reader: CsvReader;
  private headShown = false;
  private total = NaN;
  private received = 0;

  constructor(
    private readonly ext: string,
    private readonly head: (table: SheetTable) => void,
  ) {
    this.reader = new CsvReader(ext);
  }

  begin(total: number): void {
    this.reader = new CsvReader(this.ext);
    this.total = total;
    this.received = 0;
  }

  part(bytes: Uint8Array): void {
    this.reader.push(bytes);
    this.received += bytes.length;
    // A file read in one part has no head of its own.
    if (this.headShown || this.received >= this.total) return;
    const head = this.reader.head();
    if (!head) return;
    this.headShown = true;
    this.head(head);
  }

  finish(): SheetTable {
    return this.reader.finish();
  }
}
