// Word and line counts of a text, shared by the count worker and its tests.

export interface Counts {
  words: number;
  lines: number;
}

// A word is letters or digits of any script, joined by single apostrophes,
// full stops or hyphens: one pass over the text counts what the pattern
// [\p{L}\p{N}]+(?:['’.-][\p{L}\p{N}]+)* would match, left to right, without
// the regular expression engine's cost on texts of many megabytes.
const wordPoint = /^[\p{L}\p{N}]$/u;

const UNKNOWN = 0;
const WORD = 1;
const OTHER = 2;
const JOINER = 3;

// Kinds of the UTF-16 units, filled in as they are met; astral code points by value.
const units = new Uint8Array(0x10000);
for (const c of ["'", "\u2019", ".", "-"]) units[c.charCodeAt(0)] = JOINER;
const astral = new Map<number, number>();

function kindOf(point: number): number {
  return wordPoint.test(String.fromCodePoint(point)) ? WORD : OTHER;
}

const OUTSIDE = 0;
const IN_WORD = 1;
const AFTER_JOINER = 2;

function countWords(text: string): number {
  const n = text.length;
  let words = 0;
  let state = OUTSIDE;
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    let kind = units[c];
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < n) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        const point = ((c - 0xd800) << 10) + (d - 0xdc00) + 0x10000;
        kind = astral.get(point) ?? UNKNOWN;
        if (kind === UNKNOWN) astral.set(point, (kind = kindOf(point)));
        i++;
      }
    }
    if (kind === UNKNOWN) kind = units[c] = kindOf(c);
    if (kind === WORD) {
      if (state === OUTSIDE) words++;
      state = IN_WORD;
    } else if (kind === JOINER && state === IN_WORD) {
      state = AFTER_JOINER;
    } else {
      state = OUTSIDE;
    }
  }
  return words;
}

/** Lines of text, a last line feed ending the last line. */
export function countLines(text: string): number {
  if (text === "") return 0;
  let feeds = 0;
  for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) feeds++;
  return 1 + feeds - (text.endsWith("\n") ? 1 : 0);
}

export function countText(text: string): Counts {
  return { words: countWords(text), lines: countLines(text) };
}
