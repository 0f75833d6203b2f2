// Parsing a .json document for the tree, keeping the file's own digits for
// numbers the engine cannot hold exactly.

/** A number shown with its source text, because its value lost digits. */
export class JsonNumber {
  constructor(readonly source: string) {}
}

export type JsonParse = { ok: true; value: unknown } | { ok: false; message: string };

// An integer literal of 16 or more digits may not survive as a double.
const longInteger = /(?<![\d.])\d{16,}(?![\d.eE])/;

type Reviver = (this: unknown, key: string, value: unknown, context?: { source?: string }) => unknown;

const keepSource: Reviver = (_key, value, context) =>
  typeof value === "number" && context?.source !== undefined && context.source !== String(value)
    ? new JsonNumber(context.source)
    : value;

let last: { text: string; result: JsonParse } | undefined;

/** The parsed text, or the parser's message; remembered for the last text. */
export function parseJson(text: string): JsonParse {
  if (last?.text === text) return last.result;
  let result: JsonParse;
  try {
    let value = JSON.parse(text);
    // Engines that offer each value's source text let long integers keep their digits.
    if (longInteger.test(text)) value = JSON.parse(text, keepSource as never);
    result = { ok: true, value };
  } catch (error) {
    result = { ok: false, message: (error as Error).message };
  }
  last = { text, result };
  return result;
}

/** Children of an array or object, in order, as [name, value] pairs. */
export function childrenOf(value: object): [string | number, unknown][] {
  return Array.isArray(value) ? value.map((item, i) => [i, item]) : Object.entries(value);
}

/** The label of the "more" button: k = min(page, r) of the r children not shown. */
export function moreLabel(shown: number, total: number, page: number): string {
  const rest = total - shown;
  return `Show ${Math.min(page, rest)} more of ${rest}`;
}
