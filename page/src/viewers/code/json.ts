// Parsing a .json document for the tree, keeping the file's own digits for
// numbers the engine cannot hold exactly.

/** A number shown with its source text, because its value lost digits. */
export class JsonNumber {
  constructor(readonly source: string) {}
}

export type JsonParse = { ok: true; value: unknown } | { ok: false; message: string };

/**
 * Whether the text holds an integer literal of 16 or more digits, which may
 * not survive as a double: a run of digits with no "." before it and none of
 * ".", "e", "E" after it. A scan, since a regular expression with look-behind
 * takes seconds over a large text.
 */
export function hasLongInteger(text: string): boolean {
  let run = 0;
  for (let i = 0; i <= text.length; i++) {
    const c = i < text.length ? text.charCodeAt(i) : 0;
    if (c >= 48 && c <= 57) {
      run++;
      continue;
    }
    if (run >= 16 && text.charCodeAt(i - run - 1) !== 46 && c !== 46 && c !== 101 && c !== 69) return true;
    run = 0;
  }
  return false;
}

type Reviver = (this: unknown, key: string, value: unknown, context?: { source?: string }) => unknown;

const keepSource: Reviver = (_key, value, context) =>
  typeof value === "number" && context?.source !== undefined && context.source !== String(value)
    ? new JsonNumber(context.source)
    : value;

/** The parsed text, or the parser's message. */
export function parseJsonText(text: string): JsonParse {
  try {
    // Engines that offer each value's source text let long integers keep their digits.
    const value: unknown = hasLongInteger(text) ? JSON.parse(text, keepSource as never) : JSON.parse(text);
    return { ok: true, value };
  } catch (error) {
    return { ok: false, message: (error as Error).message };
  }
}

let last: { text: string; result: JsonParse } | undefined;

/** The parsed text, or the parser's message; remembered for the last text. */
export function parseJson(text: string): JsonParse {
  if (last?.text === text) return last.result;
  const result = parseJsonText(text);
  last = { text, result };
  return result;
}

/** How many children an array or object has. */
export function childCount(value: object): number {
  return Array.isArray(value) ? value.length : Object.keys(value).length;
}

/** The first `most` children of an array or object, in order, as [name, value] pairs. */
export function childrenOf(value: object, most = Infinity): [string | number, unknown][] {
  if (Array.isArray(value)) return value.slice(0, most).map((item, i) => [i, item]);
  const keys = Object.keys(value).slice(0, most);
  return keys.map((key) => [key, (value as Record<string, unknown>)[key]]);
}

/** The label of the "more" button: k = min(page, r) of the r children not shown. */
export function moreLabel(shown: number, total: number, page: number): string {
  const rest = total - shown;
  return `Show ${Math.min(page, rest)} more of ${rest}`;
}
