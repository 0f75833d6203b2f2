// The OpenDocument text reader: a package's content, styles and page layout
// as nodes of an inert document, and those nodes as HTML.
import {
  attr,
  childElements,
  firstChild,
  isElement,
  NS,
  OdpStyles,
  openOdf,
  type OdfPackage,
  pictureType,
  type PropertyMap,
} from "../host/odf";
import { base64OfBytes } from "../host/base64";
import { PAGED_PARAGRAPH_LIMIT } from "../host/paged/rest";
import { placePicture } from "../host";
import { applyOdtParagraph, applyOdtText, validLength } from "./properties";

export interface PageLayout {
  width?: string;
  height?: string;
  marginTop?: string;
  marginRight?: string;
  marginBottom?: string;
  marginLeft?: string;
}

export interface OdtDocument {
  pageLayout?: PageLayout;
  header: Node[];
  body: Node[];
  footer: Node[];
  /** Whether paragraphs past the limit were left out. */
  cut: boolean;
}

/** Most copies one repeat attribute makes. */
export const MAX_REPEAT = 1000;
/** Most cells one table is drawn with. */
const MAX_TABLE_CELLS = 200_000;
/** How deep sections, lists, tables and frames may nest. */
const MAX_DEPTH = 64;

const displayable = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/svg+xml"]);
const base64 = /^[A-Za-z0-9+/]*={0,2}$/;
const border = /^(?:none|\d+(\.\d+)?(cm|mm|in|pt|pc|px) (?:solid|double|dotted|dashed) #[0-9a-fA-F]{6})$/;
const colour = /^#[0-9a-fA-F]{6}$/;
const skipped = new Set([
  `${NS.text} tracked-changes`,
  `${NS.text} change`,
  `${NS.text} change-start`,
  `${NS.text} change-end`,
  `${NS.office} annotation`,
  `${NS.office} annotation-end`,
  `${NS.text} soft-page-break`,
  `${NS.office} forms`,
  `${NS.draw} control`,
  `${NS.text} sequence-decls`,
  `${NS.text} variable-decls`,
  `${NS.text} user-field-decls`,
  `${NS.text} note-citation`,
]);

function isSkipped(el: Element): boolean {
  return skipped.has(`${el.namespaceURI} ${el.localName}`) || el.localName.endsWith("-source");
}

function repeat(value: string | null): number {
  const n = parseInt(value ?? "1", 10);
  return Number.isFinite(n) && n > 1 ? Math.min(n, MAX_REPEAT) : 1;
}

/** Styles of one scope: named styles over the family defaults, fonts, list styles. */
class Scope {
  private readonly styles: OdpStyles;
  private readonly defaults = new Map<string, Element>();
  readonly lists = new Map<string, Element>();

  constructor(
    docs: (Document | null)[],
    readonly fonts: ReadonlyMap<string, string>,
  ) {
    this.styles = new OdpStyles(docs);
    for (const doc of docs) {
      if (!doc) continue;
      for (const el of Array.from(doc.getElementsByTagNameNS(NS.style, "default-style"))) {
        this.defaults.set(attr(el, "style", "family") ?? "", el);
      }
      for (const el of Array.from(doc.getElementsByTagNameNS(NS.text, "list-style"))) {
        const name = attr(el, "style", "name");
        if (name) this.lists.set(name, el);
      }
    }
  }

  props(family: string, name: string | null, element: string): PropertyMap {
    const base: Record<string, string> = {};
    const fallback = this.defaults.get(family);
    const props = fallback && childElements(fallback).find((c) => c.localName === element);
    if (props) for (const a of Array.from(props.attributes)) base[a.localName] = a.value;
    return { ...base, ...this.styles.properties(family, name, element) };
  }

  element(family: string, name: string | null): Element | undefined {
    return this.styles.element(family, name);
  }
}

function fontFaces(docs: (Document | null)[]): Map<string, string> {
  const fonts = new Map<string, string>();
  for (const doc of docs) {
    if (!doc) continue;
    for (const face of Array.from(doc.getElementsByTagNameNS(NS.style, "font-face"))) {
      const name = attr(face, "style", "name");
      const family = attr(face, "svg", "font-family");
      if (name && family) fonts.set(name, family);
    }
  }
  return fonts;
}

/** The href a link keeps, or null: in-document, web, mail and file links, and files beside the document. */
export function odtLinkHref(raw: string | null): string | null {
  if (!raw) return null;
  const href = raw.trim();
  if (href.startsWith("#")) return href;
  if (/^(?:https?|mailto|file):/i.test(href)) return href;
  if (/^[a-z][a-z0-9+.-]*:/i.test(href) || href.startsWith("//")) return null;
  // The package counts as a folder: "../x" is beside the document.
  if (href.startsWith("../")) return href.slice(3) || null;
  return null;
}

function sniffType(bytes: Uint8Array): string | undefined {
  if (bytes[0] === 0x89 && bytes[1] === 0x50) return "image/png";
  if (bytes[0] === 0xff && bytes[1] === 0xd8) return "image/jpeg";
  if (bytes[0] === 0x47 && bytes[1] === 0x49) return "image/gif";
  if (bytes[0] === 0x52 && bytes[8] === 0x57) return "image/webp";
  return undefined;
}

class Reader {
  readonly doc = document.implementation.createHTMLDocument("");
  private readonly notes: HTMLElement[] = [];
  private depth = 0;
  paragraphs = 0;
  cut = false;

  constructor(
    private readonly files: ReadonlyMap<string, Uint8Array>,
    private scope: Scope,
    private readonly limit: number,
  ) {}

  withScope<T>(scope: Scope, make: () => T): T {
    const saved = this.scope;
    this.scope = scope;
    try {
      return make();
    } finally {
      this.scope = saved;
    }
  }

  el(tag: string, className?: string): HTMLElement {
    const node = this.doc.createElement(tag);
    if (className) node.className = className;
    return node;
  }

  /** The block children of a container: paragraphs, headings, lists, tables, sections. */
  blocks(container: Element, list?: ListContext): Node[] {
    if (this.depth >= MAX_DEPTH) return [];
    this.depth++;
    const out: Node[] = [];
    try {
      for (const child of childElements(container)) {
        if (this.paragraphs >= this.limit) {
          this.cut = true;
          break;
        }
        if (isSkipped(child)) continue;
        if (isElement(child, "text", "p") || isElement(child, "text", "h")) out.push(this.paragraph(child));
        else if (isElement(child, "text", "list")) out.push(this.list(child, list));
        else if (isElement(child, "table", "table")) out.push(this.table(child));
        else if (isElement(child, "text", "section") && attr(child, "text", "display") === "none") continue;
        else if (isElement(child, "text", "index-body") || isElement(child, "text", "section")) {
          const div = this.el("div");
          div.append(...this.blocks(child, list));
          out.push(div);
        } else if (isElement(child, "draw", "frame")) {
          const frame = this.frame(child);
          if (frame) out.push(frame);
        } else {
          // Indexes and other wrappers: their bodies.
          out.push(...this.blocks(child, list));
        }
      }
    } finally {
      this.depth--;
    }
    return out;
  }

  paragraph(source: Element): HTMLElement {
    this.paragraphs++;
    const heading = isElement(source, "text", "h");
    let tag = "p";
    if (heading) {
      const level = parseInt(attr(source, "text", "outline-level") ?? "1", 10);
      tag = `h${Math.min(6, Math.max(1, Number.isFinite(level) ? level : 1))}`;
    }
    const p = this.el(tag);
    const name = attr(source, "text", "style-name");
    applyOdtParagraph(p, this.scope.props("paragraph", name, "paragraph-properties"));
    applyOdtText(p, this.scope.props("paragraph", name, "text-properties"), this.scope.fonts);
    p.append(...this.inline(source));
    return p;
  }

  inline(node: Element): Node[] {
    const out: Node[] = [];
    if (this.depth >= MAX_DEPTH) return out;
    this.depth++;
    try {
      for (let c = node.firstChild; c; c = c.nextSibling) {
        if (c.nodeType === 3 || c.nodeType === 4) {
          out.push(this.doc.createTextNode(c.nodeValue ?? ""));
          continue;
        }
        if (c.nodeType !== 1) continue;
        const el = c as Element;
        if (isSkipped(el)) continue;
        if (isElement(el, "text", "span")) {
          const span = this.el("span");
          applyOdtText(
            span,
            this.scope.props("text", attr(el, "text", "style-name"), "text-properties"),
            this.scope.fonts,
          );
          span.append(...this.inline(el));
          out.push(span);
        } else if (isElement(el, "text", "a")) {
          const href = odtLinkHref(attr(el, "xlink", "href"));
          const run = this.el(href ? "a" : "span");
          if (href) run.setAttribute("href", href);
          applyOdtText(
            run,
            this.scope.props("text", attr(el, "text", "style-name"), "text-properties"),
            this.scope.fonts,
          );
          run.append(...this.inline(el));
          out.push(run);
        } else if (isElement(el, "text", "s") || isElement(el, "text", "tab")) {
          const space = this.el("span");
          space.style.setProperty("white-space", "pre-wrap");
          const n = parseInt(attr(el, "text", "c") ?? "1", 10);
          const count = Number.isFinite(n) && n > 0 ? Math.min(n, 1000) : 1;
          space.textContent = isElement(el, "text", "tab") ? "\t" : " ".repeat(count);
          out.push(space);
        } else if (isElement(el, "text", "line-break")) {
          out.push(this.el("br"));
        } else if (isElement(el, "text", "bookmark") || isElement(el, "text", "bookmark-start")) {
          const name = attr(el, "text", "name");
          if (name) {
            const mark = this.el("a");
            mark.setAttribute("id", name);
            out.push(mark);
          }
        } else if (isElement(el, "text", "bookmark-end")) {
          continue;
        } else if (isElement(el, "text", "note")) {
          out.push(this.note(el));
        } else if (isElement(el, "draw", "frame")) {
          const frame = this.frame(el);
          if (frame) out.push(frame);
        } else {
          // Fields and other wrappers show what they hold.
          out.push(...this.inline(el));
        }
      }
    } finally {
      this.depth--;
    }
    return out;
  }

  note(el: Element): Node {
    const number = this.notes.length + 1;
    const cited = firstChild(el, "text", "note-citation")?.textContent?.trim() || String(number);
    const sup = this.el("sup", "odt-note-ref");
    sup.textContent = cited;
    const body = firstChild(el, "text", "note-body");
    const item = this.el("div", "odt-note");
    const mark = this.el("sup");
    mark.textContent = cited;
    item.append(mark, ...(body ? this.blocks(body) : []));
    this.notes.push(item);
    return sup;
  }

  takeNotes(): Node[] {
    if (this.notes.length === 0) return [];
    const block = this.el("div", "odt-notes");
    block.append(...this.notes.splice(0));
    return [block];
  }

  list(source: Element, outer?: ListContext): HTMLElement {
    const styleName = attr(source, "text", "style-name") ?? outer?.style ?? null;
    const level = (outer?.level ?? 0) + 1;
    const levelStyle = this.listLevel(styleName, level);
    const ordered = levelStyle?.localName === "list-level-style-number";
    const list = this.el(ordered ? "ol" : "ul");
    const start = levelStyle && parseInt(attr(levelStyle, "text", "start-value") ?? "", 10);
    if (ordered && start && Number.isFinite(start) && start !== 1) list.setAttribute("start", String(start));
    const context: ListContext = { style: styleName, level };
    for (const item of childElements(source)) {
      const header = isElement(item, "text", "list-header");
      if (!header && !isElement(item, "text", "list-item")) continue;
      const li = this.el("li");
      if (header) li.style.setProperty("list-style", "none");
      const value = parseInt(attr(item, "text", "start-value") ?? "", 10);
      if (ordered && Number.isFinite(value)) li.setAttribute("value", String(value));
      li.append(...this.blocks(item, context));
      list.append(li);
    }
    return list;
  }

  listLevel(name: string | null, level: number): Element | undefined {
    const style = name ? this.scope.lists.get(name) : undefined;
    if (!style) return undefined;
    return childElements(style).find((c) => attr(c, "text", "level") === String(level));
  }

  table(source: Element): HTMLElement {
    const table = this.el("table");
    const props = this.scope.props("table", attr(source, "table", "style-name"), "table-properties");
    const align = props["align"];
    const width = validLength(props["width"]);
    const relative = /^\d+(\.\d+)?%$/.test(props["rel-width"] ?? "") ? props["rel-width"] : undefined;
    // "margins" fills the space between the page's margins; other alignments keep the given width.
    if (align === "margins") table.style.setProperty("width", "100%");
    else if (relative || width) table.style.setProperty("width", (relative ?? width)!);
    if (align === "center") table.style.setProperty("margin", "0 auto");
    else if (align === "right") table.style.setProperty("margin-left", "auto");
    const margin = validLength(props["margin-left"]);
    if (align === "left" && margin) table.style.setProperty("margin-left", margin);
    const columns = this.el("colgroup");
    const cols: { width?: string; share?: number }[] = [];
    for (const column of childElements(source, "table", "table-column")) {
      const colProps = this.scope.props("table-column", attr(column, "table", "style-name"), "table-column-properties");
      const share = parseFloat(/^(\d+(?:\.\d+)?)\*$/.exec(colProps["rel-column-width"] ?? "")?.[1] ?? "");
      const entry = { width: validLength(colProps["column-width"]), share: share > 0 ? share : undefined };
      for (let i = repeat(attr(column, "table", "number-columns-repeated")); i > 0; i--) cols.push(entry);
    }
    // Relative widths share the table's width when every column has one.
    const total = cols.every((c) => c.share) ? cols.reduce((sum, c) => sum + c.share!, 0) : 0;
    for (const entry of cols) {
      const col = this.el("col");
      const share = total > 0 ? `${((entry.share! / total) * 100).toFixed(3)}%` : entry.width;
      if (share) col.style.setProperty("width", share);
      columns.append(col);
    }
    if (total > 0 || width || align === "margins") table.style.setProperty("table-layout", "fixed");
    if (columns.hasChildNodes()) table.append(columns);
    const body = this.el("tbody");
    let cells = 0;
    for (const row of rowsOf(source)) {
      const made = this.row(row);
      for (let i = repeat(attr(row, "table", "number-rows-repeated")); i > 0; i--) {
        cells += made.cells.length || 1;
        if (cells > MAX_TABLE_CELLS) break;
        body.append(i === 1 ? made : made.cloneNode(true));
      }
      if (cells > MAX_TABLE_CELLS) break;
    }
    table.append(body);
    return table;
  }

  row(source: Element): HTMLTableRowElement {
    const tr = this.doc.createElement("tr");
    for (const cell of childElements(source, "table", "table-cell")) {
      const td = this.doc.createElement("td");
      const cols = parseInt(attr(cell, "table", "number-columns-spanned") ?? "1", 10);
      const rows = parseInt(attr(cell, "table", "number-rows-spanned") ?? "1", 10);
      if (cols > 1) td.colSpan = Math.min(cols, MAX_REPEAT);
      if (rows > 1) td.rowSpan = Math.min(rows, MAX_REPEAT);
      const p = this.scope.props("table-cell", attr(cell, "table", "style-name"), "table-cell-properties");
      for (const side of ["", "-top", "-right", "-bottom", "-left"]) {
        const value = p[`border${side}`];
        if (value && border.test(value)) td.style.setProperty(`border${side}`, value);
        const padding = validLength(p[`padding${side}`]);
        if (padding) td.style.setProperty(`padding${side}`, padding);
      }
      if (p["background-color"] && colour.test(p["background-color"])) {
        td.style.setProperty("background-color", p["background-color"]);
      }
      td.append(...this.blocks(cell));
      for (let i = repeat(attr(cell, "table", "number-columns-repeated")); i > 0; i--) {
        tr.append(i === 1 ? td : td.cloneNode(true));
      }
    }
    return tr;
  }

  frame(source: Element): HTMLElement | null {
    const box = firstChild(source, "draw", "text-box");
    const width = validLength(attr(source, "svg", "width"));
    const height = validLength(attr(source, "svg", "height"));
    if (box) {
      const div = this.el("div", "odt-frame");
      if (width) div.style.setProperty("width", width);
      div.append(...this.blocks(box));
      return div;
    }
    for (const image of childElements(source, "draw", "image")) {
      const src = this.pictureSource(image);
      if (!src) continue;
      const img = this.el("img");
      placePicture(img, src);
      img.setAttribute("alt", firstChild(source, "svg", "title")?.textContent ?? "");
      if (width) img.style.setProperty("width", width);
      if (height) img.style.setProperty("height", height);
      return img;
    }
    return null;
  }

  pictureSource(image: Element): string | undefined {
    const href = attr(image, "xlink", "href");
    if (href) {
      const path = href.replace(/^\.\//, "");
      const bytes = this.files.get(path);
      const type = pictureType(path);
      return bytes && type && displayable.has(type) ? `data:${type};base64,${base64OfBytes(bytes)}` : undefined;
    }
    const binary = firstChild(image, "office", "binary-data");
    const data = binary?.textContent?.replace(/\s+/g, "") ?? "";
    if (!data || !base64.test(data)) return undefined;
    const head = Uint8Array.from(atob(data.slice(0, 16)), (c) => c.charCodeAt(0));
    const type = sniffType(head);
    return type ? `data:${type};base64,${data}` : undefined;
  }
}

interface ListContext {
  style: string | null;
  level: number;
}

const rowContainers = new Set(["table-header-rows", "table-rows", "table-row-group"]);

function rowsOf(table: Element): Element[] {
  const rows: Element[] = [];
  const walk = (el: Element) => {
    for (const child of childElements(el)) {
      if (isElement(child, "table", "table-row")) rows.push(child);
      else if (child.namespaceURI === NS.table && rowContainers.has(child.localName)) walk(child);
    }
  };
  walk(table);
  return rows;
}

function pageLayoutOf(
  styles: Document | null,
  content: Document,
  scope: Scope,
): { layout?: PageLayout; master?: Element } {
  if (!styles) return {};
  const masters = Array.from(styles.getElementsByTagNameNS(NS.style, "master-page"));
  const body = content.getElementsByTagNameNS(NS.office, "text")[0];
  const first = body && childElements(body).find((c) => isElement(c, "text", "p") || isElement(c, "text", "h"));
  const wanted =
    first &&
    scope.element("paragraph", attr(first, "text", "style-name"))?.getAttributeNS(NS.style, "master-page-name");
  const master =
    masters.find((m) => wanted && attr(m, "style", "name") === wanted) ??
    masters.find((m) => attr(m, "style", "name") === "Standard") ??
    masters[0];
  if (!master) return {};
  const layoutName = attr(master, "style", "page-layout-name");
  const layout = Array.from(styles.getElementsByTagNameNS(NS.style, "page-layout")).find(
    (l) => attr(l, "style", "name") === layoutName,
  );
  const props = layout && firstChild(layout, "style", "page-layout-properties");
  if (!props) return { master };
  const read = (name: string) => validLength(props.getAttributeNS(NS.fo, name));
  const all = read("margin");
  return {
    master,
    layout: {
      width: read("page-width"),
      height: read("page-height"),
      marginTop: read("margin-top") ?? all,
      marginRight: read("margin-right") ?? all,
      marginBottom: read("margin-bottom") ?? all,
      marginLeft: read("margin-left") ?? all,
    },
  };
}

/** Reads an OpenDocument text; throws without content.xml or past the unpack limit. */
export function readOdt(bytes: Uint8Array, options: { limit?: number; paragraphs?: number } = {}): OdtDocument {
  const paragraphs = options.paragraphs ?? PAGED_PARAGRAPH_LIMIT;
  const read = readPackage(openOdf(bytes, { limit: options.limit, paragraphs }), paragraphs);
  // Paragraphs the reader skips (hidden, tracked changes) came before the cut: the whole is read.
  if (read.short) return readPackage(openOdf(bytes, { limit: options.limit }), paragraphs).odt;
  return read.odt;
}

function readPackage(pkg: OdfPackage, paragraphs: number): { odt: OdtDocument; short: boolean } {
  const fonts = fontFaces([pkg.styles, pkg.content]);
  const masterScope = new Scope([pkg.styles], fonts);
  const bodyScope = new Scope([pkg.styles, pkg.content], fonts);
  const reader = new Reader(pkg.files, bodyScope, paragraphs);
  const { layout, master } = pageLayoutOf(pkg.styles, pkg.content, bodyScope);
  const part = (name: string) => {
    const el = master && firstChild(master, "style", name);
    if (!el || attr(el, "style", "display") === "false") return [];
    return reader.withScope(masterScope, () => reader.blocks(el));
  };
  const header = part("header");
  const footer = part("footer");
  const text = pkg.content.getElementsByTagNameNS(NS.office, "text")[0];
  const body = text ? reader.blocks(text) : [];
  body.push(...reader.takeNotes());
  return {
    odt: { pageLayout: layout, header, body, footer, cut: reader.cut || pkg.contentCut },
    short: pkg.contentCut && reader.paragraphs < paragraphs,
  };
}

/** The HTML of nodes made by readOdt. */
export function renderOdtHtml(nodes: readonly Node[], _options: { fragment: true } = { fragment: true }): string {
  const inert = document.implementation.createHTMLDocument("");
  const holder = inert.createElement("div");
  for (const node of nodes) holder.append(inert.importNode(node, true));
  return holder.innerHTML;
}
