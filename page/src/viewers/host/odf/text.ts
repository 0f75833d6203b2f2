// ODF text into page elements: paragraphs, lists, runs, links and plain text.
// Every node is made with createElement and createTextNode, and styles are
// written only through setters, so document text can never become markup.
import { odpLength } from "./length";
import type { OdpStyles, PropertyMap } from "./styles";
import { attr, childElements, isElement, NS } from "./xml";

export interface OdfTextContext {
  styles: OdpStyles;
  /** The document nodes are made in; the page's by default. */
  doc?: Document;
  /** Draws a container child that is not a paragraph or a list (tables, frames); skipped when absent or null. */
  block?: (el: Element, ctx: OdfTextContext) => Node | null;
  /** Draws an unknown element inside a paragraph; skipped when absent or null. */
  inline?: (el: Element, ctx: OdfTextContext) => Node | null;
}

const linkProtocols = new Set(["http:", "https:", "mailto:"]);

/** The href when it is an absolute http, https or mailto address; null otherwise. */
export function safeLinkHref(raw: string | null | undefined): string | null {
  if (!raw) return null;
  try {
    return linkProtocols.has(new URL(raw).protocol) ? raw : null;
  } catch {
    return null;
  }
}

function quoteFamily(name: string): string {
  return `"${name.replace(/["\\]/g, (c) => `\\${c}`)}"`;
}

/** Font size, colour, weight, style, family and underline. */
export function applyTextProperties(el: HTMLElement, p: PropertyMap): void {
  const size = p["font-size"];
  if (size && !size.includes("%")) el.style.setProperty("font-size", `${odpLength(size)}pt`);
  if (p["color"]) el.style.setProperty("color", p["color"]);
  if (p["font-weight"]) el.style.setProperty("font-weight", p["font-weight"]);
  if (p["font-style"]) el.style.setProperty("font-style", p["font-style"]);
  const family = (p["font-family"] ?? p["font-name"])?.replace(/["']/g, "").trim();
  if (family) el.style.setProperty("font-family", `${quoteFamily(family)}, sans-serif`);
  const underline = p["text-underline-style"];
  if (underline && underline !== "none") el.style.setProperty("text-decoration", "underline");
}

const aligns: Record<string, string> = { start: "left", end: "right" };

/** Alignment and the left, top and bottom margins. */
export function applyParagraphProperties(el: HTMLElement, p: PropertyMap): void {
  const align = p["text-align"];
  if (align) el.style.setProperty("text-align", aligns[align] ?? align);
  for (const side of ["left", "top", "bottom"]) {
    const value = p[`margin-${side}`];
    if (value) el.style.setProperty(`margin-${side}`, `${odpLength(value)}pt`);
  }
}

function docOf(ctx: OdfTextContext): Document {
  return ctx.doc ?? document;
}

/** The paragraphs and lists of a container, in order. */
export function paragraphContent(container: Element, ctx: OdfTextContext): Node[] {
  const doc = docOf(ctx);
  const out: Node[] = [];
  for (const child of childElements(container)) {
    if (isElement(child, "text", "p") || isElement(child, "text", "h")) {
      const p = doc.createElement("p");
      const name = attr(child, "text", "style-name");
      applyParagraphProperties(p, ctx.styles.properties("paragraph", name, "paragraph-properties"));
      applyTextProperties(p, ctx.styles.properties("paragraph", name, "text-properties"));
      p.append(...inlineContent(child, ctx));
      if (!p.hasChildNodes()) p.append(doc.createElement("br"));
      out.push(p);
    } else if (isElement(child, "text", "list")) {
      const ul = doc.createElement("ul");
      for (const item of childElements(child)) {
        const li = doc.createElement("li");
        li.append(...paragraphContent(item, ctx));
        ul.append(li);
      }
      out.push(ul);
    } else {
      const node = ctx.block?.(child, ctx);
      if (node) out.push(node);
    }
  }
  return out;
}

/** The runs of a paragraph or span: text, spans, links, spaces, tabs and breaks. */
export function inlineContent(node: Element, ctx: OdfTextContext): Node[] {
  const doc = docOf(ctx);
  const out: Node[] = [];
  for (let c = node.firstChild; c; c = c.nextSibling) {
    if (c.nodeType === 3 || c.nodeType === 4) {
      out.push(doc.createTextNode(c.nodeValue ?? ""));
      continue;
    }
    if (c.nodeType !== 1) continue;
    const el = c as Element;
    if (isElement(el, "text", "span") || isElement(el, "text", "a")) {
      const href = isElement(el, "text", "a") ? safeLinkHref(attr(el, "xlink", "href")) : null;
      const run = doc.createElement(href ? "a" : "span");
      if (href) run.setAttribute("href", href);
      applyTextProperties(run, ctx.styles.properties("text", attr(el, "text", "style-name"), "text-properties"));
      run.append(...inlineContent(el, ctx));
      out.push(run);
    } else if (isElement(el, "text", "s")) {
      out.push(doc.createTextNode(" ".repeat(spaceCount(el))));
    } else if (isElement(el, "text", "tab")) {
      out.push(doc.createTextNode("\t"));
    } else if (isElement(el, "text", "line-break")) {
      out.push(doc.createElement("br"));
    } else {
      const made = ctx.inline?.(el, ctx);
      if (made) out.push(made);
    }
  }
  return out;
}

function spaceCount(el: Element): number {
  const n = parseInt(attr(el, "text", "c") ?? "1", 10);
  return Number.isFinite(n) && n > 0 ? Math.min(n, 10000) : 1;
}

const boundaries = new Set(["p", "h", "list-item", "list-header", "line-break", "tab"]);

/**
 * The text of an element with a space at every paragraph boundary, line
 * break and tab, text:s as its spaces, collapsed and trimmed.
 */
export function odfPlainText(node: Element): string {
  const parts: string[] = [];
  const walk = (n: Node) => {
    for (let c = n.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === 3 || c.nodeType === 4) parts.push(c.nodeValue ?? "");
      else if (c.nodeType === 1) {
        const el = c as Element;
        if (isElement(el, "text", "s")) {
          parts.push(" ".repeat(Math.min(spaceCount(el), 64)));
          continue;
        }
        const boundary = el.namespaceURI === NS.text && boundaries.has(el.localName);
        if (boundary) parts.push(" ");
        walk(el);
        if (boundary) parts.push(" ");
      }
    }
  };
  walk(node);
  return parts.join("").replace(/\s+/g, " ").trim();
}
