// Which declarations a document's own styles keep. An allow-list of plain
// layout and text properties, judged on the engine's reading of them: no
// custom properties and no substitution (var(), attr(), env()), so no value
// can be put together where the cleaner does not see it; addresses only to
// what the program holds; shadows and text sizes bounded so a few bytes of
// style cannot make the engine paint for minutes.
import { cssIsLocal, isLocalReference, unescapeCss } from "./urlPolicy";

const allowedNames = new Set([
  "color",
  "background",
  "background-color",
  "background-image",
  "background-position",
  "background-position-x",
  "background-position-y",
  "background-size",
  "background-repeat",
  "background-repeat-x",
  "background-repeat-y",
  "background-origin",
  "background-clip",
  "display",
  "width",
  "height",
  "min-width",
  "min-height",
  "max-width",
  "max-height",
  "inline-size",
  "block-size",
  "box-sizing",
  "aspect-ratio",
  "float",
  "clear",
  "vertical-align",
  "position",
  "top",
  "right",
  "bottom",
  "left",
  "z-index",
  "overflow",
  "overflow-x",
  "overflow-y",
  "visibility",
  "line-height",
  "letter-spacing",
  "word-spacing",
  "word-break",
  "word-wrap",
  "overflow-wrap",
  "hyphens",
  "white-space",
  "white-space-collapse",
  "tab-size",
  "direction",
  "unicode-bidi",
  "writing-mode",
  "list-style",
  "list-style-type",
  "list-style-position",
  "list-style-image",
  "border-collapse",
  "border-spacing",
  "caption-side",
  "empty-cells",
  "table-layout",
  "box-shadow",
  "gap",
  "row-gap",
  "column-gap",
  "order",
  "object-fit",
  "object-position",
]);

// Families of longhands, as the engine lists a shorthand's parts.
const allowedPrefixes = [
  "margin",
  "padding",
  "border",
  "font",
  "text-",
  "outline",
  "inset",
  "flex",
  "align-",
  "justify-",
  "place-",
];

// Inside those families, what may fetch, animate or paint without bound.
// The "font" shorthand goes too: engines list its parts, the size among them.
const refusedNames = /^(?:font$|border-image|border-.*-image|font-display|text-security|text-combine|text-stroke)/;

/** Whether a document's style may set this property at all. */
function propertyAllowed(name: string): boolean {
  const n = name.toLowerCase();
  if (n.startsWith("-")) return false;
  if (refusedNames.test(n)) return false;
  return allowedNames.has(n) || allowedPrefixes.some((p) => n.startsWith(p));
}

const substitution = /\b(?:var|attr|env)\s*\(/i;
const quotedString = /"([^"]*)"|'([^']*)'/g;
const absolute = /^\s*(?:[a-z][a-z0-9+.-]*:|[\\/]{2})/i;

// Positions only: a layer fixed to the window or held while scrolling could
// lie over the program outside the document's block.
const positions = /^(?:static|relative|absolute|inherit|initial|unset|revert)$/i;

/** Biggest offset, blur or spread a shadow may have, in CSS pixels. */
const MAX_SHADOW_LENGTH = 32;
/** Most shadows one declaration may paint. */
const MAX_SHADOWS = 4;
/** Biggest text size, in CSS pixels. */
const MAX_FONT_SIZE = 160;

const pxPer: Record<string, number> = {
  "": 1,
  px: 1,
  em: 16,
  rem: 16,
  ex: 8,
  ch: 8,
  cap: 16,
  ic: 16,
  lh: 24,
  rlh: 24,
  pt: 4 / 3,
  pc: 16,
  in: 96,
  cm: 96 / 2.54,
  mm: 96 / 25.4,
  q: 96 / 101.6,
  // The viewport units against a large window.
  vw: 40,
  vh: 25,
  vi: 40,
  vb: 25,
  vmin: 25,
  vmax: 40,
};

const colourFunction =
  /\b(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch|color|color-mix|light-dark)\s*\([^()]*(?:\([^()]*\)[^()]*)*\)/gi;
const dimension = /([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)([a-z%]*)/gi;

/**
 * Whether every length in the text is at most max pixels; a function other
 * than a colour (calc() and the like) or an unknown unit does not pass.
 */
function lengthsAtMost(value: string, max: number, percent = false): boolean {
  const bare = value.replace(colourFunction, " ");
  if (bare.includes("(")) return false;
  for (const m of bare.matchAll(dimension)) {
    // A number inside a word (a colour name like "a1b2c3" after "#") is no length.
    const before = bare[m.index - 1];
    if (before !== undefined && /[\w#-]/.test(before)) continue;
    const unit = m[2].toLowerCase();
    const n = Math.abs(Number(m[1]));
    if (!Number.isFinite(n)) return false;
    if (unit === "%") {
      if (!percent || n > 400) return false;
      continue;
    }
    const factor = pxPer[unit];
    if (factor === undefined || n * factor > max) return false;
  }
  return true;
}

/** Splits at commas outside parentheses. */
function topLevelList(value: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (c === "(") depth++;
    else if (c === ")") depth = Math.max(0, depth - 1);
    else if (c === "," && depth === 0) {
      parts.push(value.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(value.slice(start));
  return parts;
}

/** Whether a box or text shadow stays small: few shadows, short lengths. */
export function shadowBounded(value: string): boolean {
  if (/^\s*none\s*$/i.test(value)) return true;
  const shadows = topLevelList(value);
  return shadows.length <= MAX_SHADOWS && shadows.every((s) => lengthsAtMost(s, MAX_SHADOW_LENGTH));
}

function fontSizeBounded(value: string): boolean {
  return lengthsAtMost(value, MAX_FONT_SIZE, true);
}

/** Whether a document's style keeps this declaration, as the engine read it. */
export function declarationAllowed(
  name: string,
  value: string,
  allowed: (url: string) => boolean = isLocalReference,
): boolean {
  const n = name.toLowerCase();
  if (!propertyAllowed(n)) return false;
  const text = unescapeCss(value);
  if (text.trim() === "" || substitution.test(text)) return false;
  if (!cssIsLocal(value, allowed)) return false;
  // A string that reads as an address is taken as one, wherever it stands.
  for (const m of text.matchAll(quotedString)) {
    const s = m[1] ?? m[2] ?? "";
    if (absolute.test(s) && !allowed(s)) return false;
  }
  if (n === "position") return positions.test(text.trim());
  if (n === "box-shadow" || n === "text-shadow") return shadowBounded(text);
  if (n === "font-size") return fontSizeBounded(text);
  return true;
}

/**
 * The declarations of a style that a document keeps, as declaration text;
 * empty when none is kept.
 */
export function keptDeclarations(
  style: CSSStyleDeclaration,
  allowed: (url: string) => boolean = isLocalReference,
): string {
  const kept: string[] = [];
  for (let i = 0; i < style.length; i++) {
    const name = style[i];
    const value = style.getPropertyValue(name);
    if (!declarationAllowed(name, value, allowed)) continue;
    const important = style.getPropertyPriority(name) === "important" ? " !important" : "";
    kept.push(`${name}: ${value}${important};`);
  }
  return kept.join(" ");
}
