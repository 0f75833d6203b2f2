// Fonts a document embeds, made usable by the whole page: only @font-face
// rules, read through CSSOM, with inline or blob sources, and never one
// that names a family the program itself uses.
import { cssUrls } from "../../html/urlPolicy";

/** Families this font stack and list name, lower-cased and unquoted. */
function families(stack: string): string[] {
  return stack
    .split(",")
    .map((name) => unquote(name.trim()).toLowerCase())
    .filter(Boolean);
}

function unquote(name: string): string {
  return name.replace(/^(["'])(.*)\1$/, "$2").trim();
}

const alwaysKnown = [
  "inter variable",
  "cantarell",
  "inter",
  "sf pro text",
  "sf pro",
  "segoe ui",
  "segoe ui variable text",
  "sf mono",
];

/** The families the program's own interface is drawn in. */
export function pageFontFamilies(): Set<string> {
  const root = document.documentElement;
  const style = getComputedStyle(root);
  return new Set([
    ...families(style.fontFamily),
    ...families(style.getPropertyValue("--pico-font-family-sans-serif")),
    ...families(style.getPropertyValue("--pico-font-family-monospace")),
    ...alwaysKnown,
  ]);
}

function isFontFace(rule: CSSRule): rule is CSSFontFaceRule {
  return (
    rule.constructor?.name === "CSSFontFaceRule" || Object.prototype.toString.call(rule) === "[object CSSFontFaceRule]"
  );
}

const localSource = /^(?:data|blob):/i;

/** The @font-face rules of a style text that may reach the page, re-serialised. */
export function keptFontFaces(text: string, known: ReadonlySet<string>): string[] {
  const sheet = new CSSStyleSheet();
  try {
    sheet.replaceSync(text);
  } catch {
    return [];
  }
  return keptFontFaceRules(Array.from(sheet.cssRules), known);
}

/** Of parsed rules, the @font-face ones that may reach the page, re-serialised. */
export function keptFontFaceRules(rules: readonly CSSRule[], known: ReadonlySet<string>): string[] {
  const kept: string[] = [];
  for (const rule of rules) {
    if (!isFontFace(rule)) continue;
    const family = unquote(rule.style.getPropertyValue("font-family").trim()).toLowerCase();
    if (!family || known.has(family)) continue;
    const urls = cssUrls(rule.style.getPropertyValue("src"));
    if (urls.length === 0 || !urls.every((url) => localSource.test(url.trim()))) continue;
    kept.push(rule.cssText);
  }
  return kept;
}

/**
 * Takes the @font-face style elements out of root and answers the rules to
 * put in the page's head ("" when none).
 */
export function hoistFontFaces(root: ParentNode, known: ReadonlySet<string> = pageFontFamilies()): string {
  const kept: string[] = [];
  for (const style of [...root.querySelectorAll("style")]) {
    const text = style.textContent ?? "";
    if (!/^\s*@font-face/i.test(text)) continue;
    style.remove();
    kept.push(...keptFontFaces(text, known));
  }
  return kept.join("\n");
}
