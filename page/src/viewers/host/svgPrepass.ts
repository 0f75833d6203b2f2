// What an SVG must pass before the web view parses it. A DOCTYPE's internal
// subset can declare entities that expand a kilobyte into gigabytes, which
// the engine would do on the page thread; so declared entities are expanded
// here within a small budget, the DOCTYPE is dropped, and anything beyond the
// budget or reaching outside the file is refused.

import { findDoctype, past, skipSpace } from "./doctype";
import { xmlEncoding } from "./xmlEncoding";

/** Larger SVGs are not shown at all. */
export const MAX_SVG_BYTES = 4 * 1024 * 1024;
/** Characters that entity expansion may add, all references together. */
export const EXPANSION_BUDGET = 1024 * 1024;
/** Entity references expanded, all nesting levels together. */
const REFERENCE_BUDGET = 100_000;
const MAX_DEPTH = 32;

export type SvgRefusal = "size" | "expansion" | "external";
export type SvgPrepared = { svg: Uint8Array } | { refused: SvgRefusal };

class Refused extends Error {
  constructor(readonly reason: SvgRefusal) {
    super(reason);
  }
}

const predefined = new Set(["lt", "gt", "amp", "apos", "quot"]);
const nameAt = /[A-Za-z_:\u00C0-\uFFFF][\w.:\-\u00B7\u00C0-\uFFFF]*/y;

function readName(text: string, at: number): string | null {
  nameAt.lastIndex = at;
  return nameAt.exec(text)?.[0] ?? null;
}

/** A literal's replacement text: character references resolved, parameter entities refused. */
function entityValue(literal: string): string {
  if (literal.includes("%")) throw new Refused("external");
  return literal.replace(/&#(x[0-9A-Fa-f]+|[0-9]+);/g, (whole, code: string) => {
    const n = code[0] === "x" ? parseInt(code.slice(1), 16) : parseInt(code, 10);
    return n > 0 && n <= 0x10ffff ? String.fromCodePoint(n) : whole;
  });
}

/** The general entities the subset declares; parameter and outside entities are refused. */
function declarations(subset: string): Map<string, string> {
  const entities = new Map<string, string>();
  let at = 0;
  while (at < subset.length) {
    at = skipSpace(subset, at);
    if (at >= subset.length) break;
    if (subset.startsWith("<!--", at)) at = past(subset, at, "-->");
    else if (subset.startsWith("<?", at)) at = past(subset, at, "?>");
    else if (subset[at] === "%") throw new Refused("external");
    else if (subset.startsWith("<!ENTITY", at)) {
      at = skipSpace(subset, at + 8);
      if (subset[at] === "%") throw new Refused("external");
      const name = readName(subset, at);
      if (!name) throw new Refused("expansion");
      at = skipSpace(subset, at + name.length);
      const quote = subset[at];
      if (quote !== '"' && quote !== "'") throw new Refused("external");
      const close = subset.indexOf(quote, at + 1);
      if (close === -1) throw new Refused("expansion");
      if (!entities.has(name)) entities.set(name, entityValue(subset.slice(at + 1, close)));
      at = past(subset, close + 1, ">");
    } else if (subset.startsWith("<!", at)) {
      // ELEMENT, ATTLIST, NOTATION: skipped, quotes and all.
      at += 2;
      while (at < subset.length && subset[at] !== ">") {
        at = subset[at] === '"' || subset[at] === "'" ? past(subset, at + 1, subset[at]) : at + 1;
      }
      at++;
    } else at++;
  }
  return entities;
}

/** Expands declared entities in the document after its DOCTYPE, within the budgets. */
function expand(body: string, entities: Map<string, string>, room: number): string {
  const out: string[] = [];
  let added = 0;
  let references = 0;
  const open = new Set<string>();

  const copy = (text: string, depth: number) => {
    let at = 0;
    // The next "&" and "<", searched again only once passed: one scan of the text.
    const next = (char: string) => {
      const found = text.indexOf(char, at);
      return found === -1 ? Infinity : found;
    };
    let amp = -1;
    let lt = -1;
    while (at < text.length) {
      if (amp < at) amp = next("&");
      if (lt < at) lt = next("<");
      // Comments, CDATA and processing instructions keep their ampersands.
      if (lt < amp) {
        const end = text.startsWith("<!--", lt)
          ? past(text, lt, "-->")
          : text.startsWith("<![CDATA[", lt)
            ? past(text, lt, "]]>")
            : text.startsWith("<?", lt)
              ? past(text, lt, "?>")
              : lt + 1;
        out.push(text.slice(at, end));
        at = end;
        continue;
      }
      if (amp === Infinity) {
        out.push(text.slice(at));
        return;
      }
      out.push(text.slice(at, amp));
      const name = readName(text, amp + 1);
      const value = name !== null && text[amp + 1 + name.length] === ";" ? entities.get(name) : undefined;
      if (value === undefined || predefined.has(name!)) {
        out.push("&");
        at = amp + 1;
        continue;
      }
      if (open.has(name!) || depth >= MAX_DEPTH || ++references > REFERENCE_BUDGET) throw new Refused("expansion");
      added += value.length;
      if (added > room) throw new Refused("expansion");
      open.add(name!);
      copy(value, depth + 1);
      open.delete(name!);
      at = amp + name!.length + 2;
    }
  };
  copy(body, 0);
  return out.join("");
}

const declaration = /^\uFEFF?<\?xml[^>]*\?>/;
const declaredLabel = /^\uFEFF?<\?xml[^>]*?encoding\s*=\s*["'](?!utf-8["'])/i;

/**
 * The SVG as the web view may parse it: the same bytes when it declares no
 * internal subset, else its text with entities expanded and no DOCTYPE.
 */
export function prepareSvg(bytes: Uint8Array): SvgPrepared {
  if (bytes.length > MAX_SVG_BYTES) return { refused: "size" };
  const encoding = xmlEncoding(bytes);
  const text = new TextDecoder(encoding).decode(bytes);
  const doctype = findDoctype(text);
  if (!doctype || doctype.subset === null) {
    // What was judged is what the web view reads: UTF-8 without a label that could read it otherwise.
    if (encoding === "utf-8" && !declaredLabel.test(text)) return { svg: bytes };
    return { svg: new TextEncoder().encode(text.replace(declaration, "")) };
  }
  try {
    const entities = declarations(doctype.subset);
    // The XML declaration goes too: the text is written out as UTF-8.
    const body = expand(text.slice(doctype.end), entities, EXPANSION_BUDGET);
    return { svg: new TextEncoder().encode(body) };
  } catch (error) {
    if (error instanceof Refused) return { refused: error.reason };
    throw error;
  }
}
