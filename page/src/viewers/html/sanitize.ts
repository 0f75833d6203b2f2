// Cleaning of HTML that comes from a document: DOMPurify, then the address
// and style filters, all on DOMPurify's inert tree so nothing loads before
// the filters ran. The cleaned tree itself is what the page inserts: cleaned
// HTML is never serialised and parsed again, which could read it otherwise.
import DOMPurify from "dompurify";
import { keptDeclarations } from "./documentStyle";
import {
  classifyReference,
  cssIsLocal,
  cssUrls,
  isFragmentReference,
  isLocalReference,
  isRelativeReference,
  srcsetUrls,
} from "./urlPolicy";
import { HELD_SVG, holdSvgPictures } from "./svgHold";
import "./held.css";

// An instance of the page's own: another library on the page (the diagram
// viewer's) adds hooks to the module's default instance.
const purify = DOMPurify(window);

const SVG = "http://www.w3.org/2000/svg";
const singleUrlAttributes = ["src", "poster", "background", "lowsrc", "dynsrc", "data"];
const srcsetAttributes = ["srcset", "imagesrcset"];

/** Attributes the program gives a meaning of its own; a document never sets them. */
const programAttributes = ["data-drag-region"];
/** What cleaning refuses from a document: the program's attributes and a held SVG's address. */
const refusedAttributes = [...programAttributes, HELD_SVG];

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
  const root = purify.sanitize(html, {
    FORBID_TAGS: options.forbidTags ?? [],
    FORBID_ATTR: [...refusedAttributes, ...(options.forbidAttr ?? [])],
    RETURN_DOM_FRAGMENT: true,
  }) as DocumentFragment;
  options.prepare?.(root);
  restrictReferences(root, options.keepRelative);
  return root;
}

/** Which references a cleaned tree keeps, and what becomes of the rest. */
export interface ReferencePolicy {
  allowed(url: string): boolean;
  /** Whether a refused reference is one the user may still ask for (it counts as held). */
  held?(url: string): boolean;
  /** What becomes of a picture that lost its address; by default its alt text stands in. */
  holdPicture?(img: Element): void;
}

const localOnly: ReferencePolicy = { allowed: isLocalReference };
const localOrRelative: ReferencePolicy = { allowed: (url) => isLocalReference(url) || isRelativeReference(url) };

interface CleanNodesOptions {
  forbidTags?: string[];
  /** Runs on the cleaned container before the address and style filters. */
  prepare?: (root: Element) => void;
}

const nodesConfig = (options: CleanNodesOptions) => ({
  IN_PLACE: true,
  ADD_TAGS: ["style"],
  FORBID_TAGS: options.forbidTags ?? [],
  FORBID_ATTR: refusedAttributes,
  // Shadow-root elements never become document or window properties.
  SANITIZE_DOM: false,
});

/** The inert container a page library's nodes are cleaned in. */
function inertContainer(nodes: readonly Node[]): HTMLElement {
  const inert = document.implementation.createHTMLDocument("");
  const container = inert.createElement("div");
  for (const node of nodes) container.append(inert.adoptNode(node));
  return container;
}

/**
 * Cleans nodes a page library made, in place in an inert document (nothing
 * loads before the filters ran), keeping style elements and every id.
 * Answers the cleaned nodes, ready to be adopted.
 */
export function cleanNodes(nodes: readonly Node[], options: CleanNodesOptions = {}): Node[] {
  const container = inertContainer(nodes);
  purify.sanitize(container, nodesConfig(options));
  options.prepare?.(container);
  restrictReferences(container);
  return [...container.childNodes];
}

interface BatchOptions {
  /** Resolves when the page may go on: the page's other work runs meanwhile. */
  pause: () => Promise<void>;
  /** About how many elements one batch holds. */
  batchSize?: number;
  /** How long the page is held before a pause, in milliseconds. */
  budget?: number;
}

/** Elements whose children may be cleaned apart from them: plain HTML blocks, which cleaning keeps. */
const splitTags = new Set(["div", "section", "article", "header", "footer", "main", "aside", "blockquote"]);
const HTML = "http://www.w3.org/1999/xhtml";

interface Batch {
  /** Where the batch stands in the tree while it is cleaned apart. */
  place: Element;
  nodes: ChildNode[];
}

const sizeOf = (node: Node) =>
  node.nodeType === Node.ELEMENT_NODE ? (node as Element).querySelectorAll("*").length + 1 : 1;

/**
 * Runs of children of at most about size elements; a larger child of a
 * kind cleaning keeps is split in turn. Each run leaves a placeholder.
 */
function planBatches(parent: Element, size: number, out: Batch[]): void {
  let run: ChildNode[] = [];
  let count = 0;
  const flush = () => {
    if (!run.length) return;
    const place = parent.ownerDocument.createElement("span");
    parent.insertBefore(place, run[0]);
    for (const node of run) node.remove();
    out.push({ place, nodes: run });
    run = [];
    count = 0;
  };
  for (const child of [...parent.childNodes]) {
    const n = sizeOf(child);
    if (n > size && child instanceof Element && child.namespaceURI === HTML && splitTags.has(child.localName)) {
      flush();
      planBatches(child, size, out);
      continue;
    }
    run.push(child);
    count += n;
    if (count >= size) flush();
  }
  flush();
}

/**
 * Cleans like cleanNodes, the same result, in batches with pauses between
 * them, so the page answers while a long document is cleaned. Each batch is
 * cleaned under an element like the one it stands in (cleaning judges an
 * element by its parent), the rest of the tree around placeholders.
 */
export async function cleanNodesInBatches(
  nodes: readonly Node[],
  options: CleanNodesOptions & BatchOptions,
): Promise<Node[]> {
  const { pause, batchSize = 2_000, budget = 50 } = options;
  const container = inertContainer(nodes);
  let since = performance.now();
  const turn = async () => {
    if (performance.now() - since < budget) return;
    await pause();
    since = performance.now();
  };
  const batches: Batch[] = [];
  planBatches(container, batchSize, batches);
  const config = nodesConfig(options);
  purify.sanitize(container, config);
  const cleaned: (ChildNode[] | undefined)[] = [];
  for (const { place, nodes } of batches) {
    await turn();
    const parent = place.parentElement;
    // A placeholder cleaning took away stood where nothing is kept.
    if (!parent || !container.contains(place)) {
      cleaned.push(undefined);
      continue;
    }
    const under = place.ownerDocument.createElementNS(parent.namespaceURI, parent.localName);
    under.append(...nodes);
    purify.sanitize(under, config);
    cleaned.push([...under.childNodes]);
  }
  batches.forEach(({ place }, i) => {
    const kept = cleaned[i];
    if (kept) place.replaceWith(...kept);
    else place.remove();
  });
  options.prepare?.(container);
  await restrictReferencesInTurns(container, turn);
  return [...container.childNodes];
}

/**
 * Drops every reference to something the program does not hold already:
 * pictures, posters, srcsets, SVG image and use links and CSS url()s.
 * A held picture is replaced by its alt text. SVG pictures wait for the SVG
 * door (`showCheckedSvgPictures`). Answers how many elements lost a reference
 * the policy counts as held.
 */
export function restrictReferences(root: ParentNode & Node, keep: boolean | ReferencePolicy = false): number {
  holdSvgPictures(root);
  const policy = typeof keep === "object" ? keep : keep ? localOrRelative : localOnly;
  let count = 0;
  for (const el of [...root.querySelectorAll("*")]) if (root.contains(el) && restrictElement(el, policy)) count++;
  return count;
}

/** restrictReferences with the local-only policy, element by element, with turn awaited now and then. */
async function restrictReferencesInTurns(root: ParentNode & Node, turn: () => Promise<void>): Promise<void> {
  holdSvgPictures(root);
  const elements = [...root.querySelectorAll("*")];
  for (let i = 0; i < elements.length; i++) {
    if (i % 256 === 0) await turn();
    if (root.contains(elements[i])) restrictElement(elements[i], localOnly);
  }
}

/** Restricts one element's references; answers whether it lost one the policy counts as held. */
function restrictElement(el: Element, policy: ReferencePolicy): boolean {
  const { allowed } = policy;
  const isHeld = (url: string) => policy.held?.(url) ?? false;
  const local = el.localName;
  const svg = el.namespaceURI === SVG;
  let held = false;
  let counted = false;
  for (const name of singleUrlAttributes) {
    const value = el.getAttribute(name);
    if (value !== null && !allowed(value)) {
      el.removeAttribute(name);
      held = true;
      counted ||= isHeld(value);
    }
  }
  for (const name of srcsetAttributes) {
    const value = el.getAttribute(name);
    if (value !== null && !srcsetUrls(value).every(allowed)) {
      el.removeAttribute(name);
      counted ||= srcsetUrls(value).some(isHeld);
      // A picture left without any address is held too.
      if (local === "source" || (local === "img" && !el.hasAttribute("src"))) held = true;
    }
  }
  if (svg) counted = restrictSvgAttributes(el, policy) || counted;
  for (const name of programAttributes) el.removeAttribute(name);
  if (el.hasAttribute("style")) {
    counted ||= cssUrls(el.getAttribute("style") ?? "").some(isHeld);
    restrictStyleAttribute(el as HTMLElement, allowed);
  }
  if (local === "style") {
    counted ||= cssUrls(el.textContent ?? "").some(isHeld);
    restrictStyleElement(el, allowed);
  }
  if (held && local === "img" && !svg) (policy.holdPicture ?? holdPicture)(el);
  else if (held && local === "source") el.remove();
  return counted;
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

/** Answers whether a reference the policy holds was removed. */
function restrictSvgAttributes(el: Element, policy: ReferencePolicy): boolean {
  let held = false;
  for (const attr of [...el.attributes]) {
    if (attr.localName === "href") {
      // An SVG link is followed only on a click; everything else loads.
      if (el.localName !== "a" && !policy.allowed(attr.value) && !isFragmentReference(attr.value)) {
        held ||= policy.held?.(attr.value) ?? false;
        el.removeAttributeNode(attr);
      }
    } else if (attr.localName !== "style" && /url|\\/i.test(attr.value) && !cssIsLocal(attr.value, policy.allowed)) {
      held ||= cssUrls(attr.value).some((u) => policy.held?.(u) ?? false);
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
  return held;
}

function blurBounded(value: string): boolean {
  return value
    .trim()
    .split(/[\s,]+/)
    .every((n) => n === "" || Math.abs(Number(n)) <= MAX_SVG_BLUR);
}

function restrictStyleAttribute(el: HTMLElement, allowed: (url: string) => boolean): void {
  // Rebuilt from the engine's reading, so only what it would apply is judged.
  const kept = el.style ? keptDeclarations(el.style, allowed) : "";
  if (kept === "") el.removeAttribute("style");
  else el.setAttribute("style", kept);
}

function restrictStyleElement(el: Element, allowed: (url: string) => boolean): void {
  const kept = filteredSheet(el.textContent ?? "", allowed);
  if (!kept) el.remove();
  else el.textContent = escapeMarkup(kept);
}

// "<" stays out of the text even as an escape's result, so no reading of
// it can end the element early.
const escapeMarkup = (css: string) => css.replace(/\\?</g, "\\3c ");

/** The sheet's style and grouping rules with only kept declarations; "" without CSSOM. */
function filteredSheet(text: string, allowed: (url: string) => boolean = isLocalReference): string {
  if (typeof CSSStyleSheet === "undefined") return "";
  let sheet: CSSStyleSheet;
  try {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(text);
  } catch {
    return "";
  }
  return filteredRules(sheet.cssRules, 0, allowed);
}

/** How deep @media and @supports may nest. */
const MAX_RULE_DEPTH = 4;

// Style rules, and @media and @supports around them; nothing else (no
// @import, @font-face, @keyframes, @property, @layer, @page...).
function filteredRules(rules: CSSRuleList, depth: number, allowed: (url: string) => boolean): string {
  const out: string[] = [];
  for (const rule of Array.from(rules)) {
    if (isRule<CSSStyleRule>(rule, "CSSStyleRule")) {
      // Nested rules inside a style rule are dropped with the rest.
      const kept = keptDeclarations(rule.style, allowed);
      if (kept && cssIsLocal(rule.selectorText)) out.push(`${rule.selectorText} { ${kept} }`);
    } else if (depth < MAX_RULE_DEPTH && isRule<CSSMediaRule>(rule, "CSSMediaRule")) {
      const inner = filteredRules(rule.cssRules, depth + 1, allowed);
      if (inner) out.push(`@media ${rule.media.mediaText} {\n${inner}\n}`);
    } else if (depth < MAX_RULE_DEPTH && isRule<CSSSupportsRule>(rule, "CSSSupportsRule")) {
      const inner = filteredRules(rule.cssRules, depth + 1, allowed);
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

/**
 * Elements that load, embed, submit or change the document's base: no
 * document's own HTML may bring them.
 */
export const ACTIVE_TAGS: readonly string[] = [
  "iframe",
  "frame",
  "object",
  "embed",
  "form",
  "input",
  "button",
  "textarea",
  "select",
  "link",
  "meta",
  "base",
];

/** Elements an e-mail may not bring: scripts, the active ones and media. */
const messageForbidden = ["script", ...ACTIVE_TAGS, "audio", "video"];

interface MessageOptions {
  /** Whether pictures from the web may load. */
  remote: boolean;
  /** Runs on the cleaned tree before the address filter (mapping the message's own parts). */
  prepare?: (root: DocumentFragment) => void;
  /** What a held picture becomes. */
  holdPicture?: (img: Element) => void;
}

/**
 * Cleans an e-mail's HTML. Its style elements are kept, wherever the parser
 * puts them, read through the CSSOM first (so comment wrappers and "<" in
 * strings survive the markup check, and @font-face goes); references to the
 * web are held back unless remote is set. Answers the tree and how many
 * elements lost a reference to the web.
 */
export function cleanMessageHtml(html: string, options: MessageOptions): { root: DocumentFragment; held: number } {
  const readStyle = (node: Node, data: { tagName: string }) => {
    if (data.tagName === "style") node.textContent = escapeMarkup(filteredSheet(node.textContent ?? "", () => true));
  };
  purify.addHook("uponSanitizeElement", readStyle);
  let root: DocumentFragment;
  try {
    root = purify.sanitize(html, {
      FORBID_TAGS: messageForbidden,
      FORBID_ATTR: refusedAttributes,
      RETURN_DOM_FRAGMENT: true,
      WHOLE_DOCUMENT: false,
      FORCE_BODY: true,
    }) as DocumentFragment;
  } finally {
    purify.removeHook("uponSanitizeElement", readStyle);
  }
  options.prepare?.(root);
  const { remote } = options;
  const held = restrictReferences(root, {
    allowed: (url) => {
      const kind = classifyReference(url);
      return kind === "keep" || (remote && kind === "remote");
    },
    held: (url) => !remote && classifyReference(url) === "remote",
    holdPicture: options.holdPicture,
  });
  return { root, held };
}
