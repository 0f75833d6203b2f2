// Cleaning of HTML that comes from a document: DOMPurify, then the address
// and style filters, all on DOMPurify's inert tree so nothing loads before
// the filters ran. The cleaned tree itself is what the page inserts: cleaned
// HTML is never serialised and parsed again, which could read it otherwise.
import DOMPurify from "dompurify";
import { keptDeclarations } from "./documentStyle";
import { cssIsLocal, isFragmentReference, isLocalReference, isRelativeReference, srcsetUrls } from "./urlPolicy";
import "./held.css";

const SVG = "http://www.w3.org/2000/svg";
const singleUrlAttributes = ["src", "poster", "background", "lowsrc", "dynsrc", "data"];
const srcsetAttributes = ["srcset", "imagesrcset"];

/** Attributes the program gives a meaning of its own; a document never sets them. */
const programAttributes = ["data-drag-region"];

interface CleanOptions {
  forbidTags?: string[];
  forbidAttr?: string[];
  /**
   * Keeps page-relative pictures, for a page outside the program where they
   * resolve against where the page came from.
   */
  keepRelative?: boolean;
  /** Runs on the cleaned tree before the address filter (local pictures, ids). */
  prepare?: (root: DocumentFragment) => void;
}

/** Cleans document HTML into a fragment that keeps only local references. */
export function cleanHtml(html: string, options: CleanOptions = {}): DocumentFragment {
  const root = DOMPurify.sanitize(html, {
    FORBID_TAGS: options.forbidTags ?? [],
    FORBID_ATTR: [...programAttributes, ...(options.forbidAttr ?? [])],
    RETURN_DOM_FRAGMENT: true,
  }) as DocumentFragment;
  options.prepare?.(root);
  restrictReferences(root, options.keepRelative);
  return root;
}

interface CleanNodesOptions {
  forbidTags?: string[];
  /** Runs on the cleaned container before the address and style filters. */
  prepare?: (root: Element) => void;
}

/**
 * Cleans nodes a page library made, in place in an inert document (nothing
 * loads before the filters ran), keeping style elements and every id.
 * Answers the cleaned nodes, ready to be adopted.
 */
export function cleanNodes(nodes: readonly Node[], options: CleanNodesOptions = {}): Node[] {
  const inert = document.implementation.createHTMLDocument("");
  const container = inert.createElement("div");
  for (const node of nodes) container.append(inert.adoptNode(node));
  DOMPurify.sanitize(container, {
    IN_PLACE: true,
    ADD_TAGS: ["style"],
    FORBID_TAGS: options.forbidTags ?? [],
    FORBID_ATTR: programAttributes,
    // Shadow-root elements never become document or window properties.
    SANITIZE_DOM: false,
  });
  options.prepare?.(container);
  restrictReferences(container);
  return [...container.childNodes];
}

/**
 * Drops every reference to something the program does not hold already:
 * pictures, posters, srcsets, SVG image and use links and CSS url()s.
 * A held picture is replaced by its alt text.
 */
export function restrictReferences(root: ParentNode & Node, keepRelative = false): void {
  const allowed = keepRelative ? (url: string) => isLocalReference(url) || isRelativeReference(url) : isLocalReference;
  for (const el of [...root.querySelectorAll("*")]) {
    if (!root.contains(el)) continue;
    const local = el.localName;
    const svg = el.namespaceURI === SVG;
    let held = false;
    for (const name of singleUrlAttributes) {
      const value = el.getAttribute(name);
      if (value !== null && !allowed(value)) {
        el.removeAttribute(name);
        held = true;
      }
    }
    for (const name of srcsetAttributes) {
      const value = el.getAttribute(name);
      if (value !== null && !srcsetUrls(value).every(allowed)) {
        el.removeAttribute(name);
        // A picture left without any address is held too.
        if (local === "source" || (local === "img" && !el.hasAttribute("src"))) held = true;
      }
    }
    if (svg) restrictSvgAttributes(el);
    for (const name of programAttributes) el.removeAttribute(name);
    if (el.hasAttribute("style")) restrictStyleAttribute(el as HTMLElement);
    if (local === "style") restrictStyleElement(el);
    if (held && local === "img" && !svg) holdPicture(el);
    else if (held && local === "source") el.remove();
  }
}

function holdPicture(img: Element): void {
  const alt = (img.getAttribute("alt") ?? "").trim();
  if (!alt) {
    img.remove();
    return;
  }
  const note = img.ownerDocument.createElement("span");
  note.className = "held-picture";
  note.textContent = alt;
  img.replaceWith(note);
}

const MAX_SVG_BLUR = 16;

function restrictSvgAttributes(el: Element): void {
  for (const attr of [...el.attributes]) {
    if (attr.localName === "href") {
      // An SVG link is followed only on a click; everything else loads.
      if (el.localName !== "a" && !isLocalReference(attr.value) && !isFragmentReference(attr.value)) {
        el.removeAttributeNode(attr);
      }
    } else if (attr.localName !== "style" && /url|\\/i.test(attr.value) && !cssIsLocal(attr.value)) {
      el.removeAttributeNode(attr);
    } else if (/\b(?:var|attr|env)\s*\(/i.test(attr.value)) {
      // Presentation attributes are CSS values too.
      el.removeAttributeNode(attr);
    }
  }
  // Blurs paint as widely as they are deep, like a shadow's.
  if (/^(?:feGaussianBlur|feDropShadow)$/.test(el.localName) && !blurBounded(el.getAttribute("stdDeviation") ?? "")) {
    el.setAttribute("stdDeviation", String(MAX_SVG_BLUR));
  }
}

function blurBounded(value: string): boolean {
  return value
    .trim()
    .split(/[\s,]+/)
    .every((n) => n === "" || Math.abs(Number(n)) <= MAX_SVG_BLUR);
}

function restrictStyleAttribute(el: HTMLElement): void {
  // Rebuilt from the engine's reading, so only what it would apply is judged.
  const kept = el.style ? keptDeclarations(el.style) : "";
  if (kept === "") el.removeAttribute("style");
  else el.setAttribute("style", kept);
}

function restrictStyleElement(el: Element): void {
  const kept = filteredSheet(el.textContent ?? "");
  if (!kept) el.remove();
  // "<" stays out of the text even as an escape's result, so no reading of
  // it can end the element early.
  else el.textContent = kept.replace(/\\?</g, "\\3c ");
}

/** The sheet's style and grouping rules with only kept declarations; "" without CSSOM. */
function filteredSheet(text: string): string {
  if (typeof CSSStyleSheet === "undefined") return "";
  let sheet: CSSStyleSheet;
  try {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(text);
  } catch {
    return "";
  }
  return filteredRules(sheet.cssRules, 0);
}

/** How deep @media and @supports may nest. */
const MAX_RULE_DEPTH = 4;

// Style rules, and @media and @supports around them; nothing else (no
// @import, @font-face, @keyframes, @property, @layer, @page...).
function filteredRules(rules: CSSRuleList, depth: number): string {
  const out: string[] = [];
  for (const rule of Array.from(rules)) {
    if (isRule<CSSStyleRule>(rule, "CSSStyleRule")) {
      // Nested rules inside a style rule are dropped with the rest.
      const kept = keptDeclarations(rule.style);
      if (kept && cssIsLocal(rule.selectorText)) out.push(`${rule.selectorText} { ${kept} }`);
    } else if (depth < MAX_RULE_DEPTH && isRule<CSSMediaRule>(rule, "CSSMediaRule")) {
      const inner = filteredRules(rule.cssRules, depth + 1);
      if (inner) out.push(`@media ${rule.media.mediaText} {\n${inner}\n}`);
    } else if (depth < MAX_RULE_DEPTH && isRule<CSSSupportsRule>(rule, "CSSSupportsRule")) {
      const inner = filteredRules(rule.cssRules, depth + 1);
      if (inner && declarationAllowedIn(rule.conditionText)) out.push(`@supports ${rule.conditionText} {\n${inner}\n}`);
    }
  }
  return out.join("\n");
}

// Rule kinds by name, as every CSSOM (the engine's, the test DOM's) names them.
function isRule<T extends CSSRule>(rule: CSSRule, kind: string): rule is T {
  return rule.constructor?.name === kind || Object.prototype.toString.call(rule) === `[object ${kind}]`;
}

// A condition names properties and values; it loads nothing, but may not smuggle addresses.
function declarationAllowedIn(condition: string): boolean {
  return cssIsLocal(condition) && !/\b(?:var|attr|env)\s*\(/i.test(condition);
}
