// foliate-js adapted to the viewer: the book read from its zip on demand,
// every section cleaned before display, progress, places and links.
import { EPUB } from "foliate-js/epub.js";
import * as CFI from "foliate-js/epubcfi.js";
import { SectionProgress, TOCProgress } from "foliate-js/progress.js";
import { readFraction } from "./readFraction";
import { cssIsLocal, parseDocumentXml } from "../host";
import type { TocItem } from "./outline";
import { relativeFontSizes } from "./fontSizes";
import { sanitizeBookSection } from "./sanitize";
import { readAs, sectionReadAs } from "./sectionType";
import { bookZipLoader } from "./zipLoader";

export interface BookLocation {
  fraction: number;
  chapter: string;
  tocId: number | undefined;
  cfi: string;
  atStart: boolean;
  atEnd: boolean;
}

export interface BookCallbacks {
  onRelocate: (location: BookLocation) => void;
  onExternalLink: (url: string) => void;
  onDocLoad: (doc: Document) => void;
}

interface Section {
  id: string;
  linear?: string;
  size: number;
  cfi?: string;
  resolveHref: (href: string) => string;
}

interface Target {
  index: number;
  anchor?: unknown;
}

type Book = any;
type Renderer = HTMLElement & {
  open(book: Book): void;
  goTo(target: Target | Promise<Target>): Promise<void>;
  next(): Promise<void>;
  prev(): Promise<void>;
  setStyles?(styles: string[]): void;
  destroy(): void;
  atStart?: boolean;
  atEnd?: boolean;
};

const openable = /^(?:https?|mailto):/i;
const XLINK = "http://www.w3.org/1999/xlink";

/** Thrown when a set-up was superseded while it waited. */
export class Cancelled extends Error {}

export class BookReader {
  private constructor(
    readonly book: Book,
    readonly renderer: Renderer,
    readonly toc: TocItem[],
    readonly rtl: boolean,
  ) {}

  static async open(bytes: Uint8Array, callbacks: BookCallbacks, cancelled: () => boolean): Promise<BookReader> {
    const loader = bookZipLoader(bytes);
    let book: Book;
    try {
      book = await new EPUB(loader).init();
    } catch (error) {
      // The library cannot read a package whose spine is empty.
      if (spineIsEmpty(loader)) throw new Error("This book has no pages.");
      throw error;
    }
    const check = () => {
      if (cancelled()) {
        book.destroy?.();
        throw new Cancelled();
      }
    };
    check();
    const sections: Section[] = book.sections;
    if (!sections?.length) throw new Error("This book has no pages.");

    const sectionIds = new Set(sections.map((s) => s.id));
    book.transformTarget.addEventListener("data", (event: Event) => {
      const detail = (event as CustomEvent).detail;
      const type = Promise.resolve(detail.type);
      const cleaned = Promise.all([detail.data, type]).then(async ([data, type]: [unknown, string]) => {
        const kind = sectionIds.has(detail.name) ? sectionReadAs(type) : readAs(type);
        // A file of an unusual type comes as bytes; it is read as the engine would read it.
        if (kind && data instanceof Blob) data = await data.text();
        if (typeof data !== "string" || !kind) return { text: data, type };
        if (kind === "image/svg+xml" && sectionIds.has(detail.name)) return svgSection(data);
        // A style sheet that refers outside the book is not used at all.
        if (kind === "text/css") return { text: cssIsLocal(data) ? relativeFontSizes(data) : "", type: kind };
        return sanitizeBookSection(data, kind);
      });
      detail.data = cleaned.then((c) => c.text);
      detail.type = cleaned.then(
        (c) => c.type,
        () => type,
      );
    });

    const sectionProgress = new SectionProgress(sections, 1500, 1600);
    const tocProgress = new TOCProgress();
    await tocProgress.init({
      toc: book.toc ?? [],
      ids: sections.map((s) => s.id),
      splitHref: (href: string) => book.splitTOCHref(href),
      getFragment: (doc: Document, id: string) => book.getTOCFragment(doc, id),
    });
    check();

    const fixed = book.rendition?.layout === "pre-paginated";
    if (fixed) await import("foliate-js/fixed-layout.js");
    else await import("foliate-js/paginator.js");
    check();
    const renderer = document.createElement(fixed ? "foliate-fxl" : "foliate-paginator") as Renderer;
    const reader = new BookReader(book, renderer, book.toc ?? [], book.dir === "rtl");

    renderer.addEventListener("load", (event: Event) => {
      const { doc, index } = (event as CustomEvent).detail as { doc: Document; index: number };
      reader.handleLinks(doc, index, callbacks);
      callbacks.onDocLoad(doc);
    });
    renderer.addEventListener("relocate", (event: Event) => {
      const { range, index, fraction, size } = (event as CustomEvent).detail;
      const read = readFraction(sectionProgress, index, fraction, size);
      if (read === null) return;
      const item = tocProgress.getProgress(index, range);
      callbacks.onRelocate({
        fraction: read,
        chapter: item?.label?.trim() ?? "",
        tocId: item?.id,
        cfi: reader.cfiOf(index, range),
        atStart: renderer.atStart ?? false,
        atEnd: renderer.atEnd ?? false,
      });
    });
    renderer.open(book);
    return reader;
  }

  async start(place: string | undefined): Promise<void> {
    if (place) {
      try {
        const target = await this.resolve(place);
        if (target && target.index >= 0) {
          await this.renderer.goTo(target);
          return;
        }
        throw new Error(`No section for ${place}`);
      } catch (error) {
        console.warn("Could not go back to the saved place.", error);
      }
    }
    const sections: Section[] = this.book.sections;
    const first = sections.findIndex((s) => s.linear !== "no");
    await this.renderer.goTo({ index: Math.max(0, first) });
  }

  async resolve(target: number | string): Promise<Target | null> {
    if (typeof target === "number") return { index: target };
    if (CFI.isCFI.test(target)) return this.book.resolveCFI(target);
    return this.book.resolveHref(target);
  }

  async goTo(target: number | string): Promise<void> {
    const resolved = await this.resolve(target);
    if (resolved && resolved.index >= 0) await this.renderer.goTo(resolved);
  }

  next = () => this.renderer.next();
  prev = () => this.renderer.prev();
  left = () => (this.rtl ? this.next() : this.prev());
  right = () => (this.rtl ? this.prev() : this.next());

  setStyles(styles: string[]): void {
    // The fixed-layout renderer shows pages as their makers styled them.
    this.renderer.setStyles?.(styles);
  }

  cfiOf(index: number, range: Range | null | undefined): string {
    const sections: Section[] = this.book.sections;
    const base = sections[index]?.cfi ?? CFI.fake.fromIndex(index);
    if (!range) return base;
    try {
      return CFI.joinIndir(base, CFI.fromRange(range));
    } catch {
      return base;
    }
  }

  handleLinks(doc: Document, index: number, callbacks: Pick<BookCallbacks, "onExternalLink">): void {
    const onLink = (event: MouseEvent) => {
      const href = linkIn(event.target);
      if (href === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.type !== "click" || event.button !== 0) return;
      if (this.book.isExternal(href)) {
        if (openable.test(href.trim())) callbacks.onExternalLink(href.trim());
        return;
      }
      const section: Section | undefined = this.book.sections[index];
      const resolved = section ? section.resolveHref(href) : href;
      this.goTo(resolved).catch((error: unknown) => console.warn("Could not follow the link", error));
    };
    doc.addEventListener("click", onLink, true);
    doc.addEventListener("auxclick", onLink, true);
  }

  destroy(): void {
    try {
      this.renderer.destroy();
    } catch {
      // A renderer that never showed anything has nothing to take down.
    }
    this.renderer.remove();
    this.book.destroy?.();
  }
}

const XHTML = "http://www.w3.org/1999/xhtml";

/**
 * An SVG spine item, cleaned, inside an XHTML page: the renderers lay out
 * only pages with a body, and the page carries the section policy.
 */
function svgSection(text: string): { text: string; type: string } {
  const cleaned = sanitizeBookSection(text, "image/svg+xml");
  const svg = parseDocumentXml(cleaned.text, "image/svg+xml").documentElement;
  const page = document.implementation.createDocument(XHTML, "html", null);
  const head = page.createElementNS(XHTML, "head");
  const body = page.createElementNS(XHTML, "body");
  body.append(page.importNode(svg, true));
  page.documentElement.append(head, body);
  return sanitizeBookSection(new XMLSerializer().serializeToString(page), "application/xhtml+xml");
}

const CONTAINER = "urn:oasis:names:tc:opendocument:xmlns:container";
const OPF = "http://www.idpf.org/2007/opf";

/** Whether the book's package document lists no spine items. */
function spineIsEmpty(loader: ReturnType<typeof bookZipLoader>): boolean {
  const container = loader.loadText("META-INF/container.xml");
  if (!container) return false;
  const rootfile = parseDocumentXml(container).getElementsByTagNameNS(CONTAINER, "rootfile")[0];
  const opf = rootfile && loader.loadText(rootfile.getAttribute("full-path") ?? "");
  if (!opf) return false;
  const doc = parseDocumentXml(opf);
  return doc.getElementsByTagNameNS(OPF, "spine").length > 0 && doc.getElementsByTagNameNS(OPF, "itemref").length === 0;
}

function linkIn(target: EventTarget | null): string | undefined {
  let node = target as Node | null;
  if (node && node.nodeType !== Node.ELEMENT_NODE) node = node.parentNode;
  for (let el = node as Element | null; el; el = el.parentElement) {
    const name = el.localName;
    if (name === "a" || name === "area") {
      const href = el.getAttribute("href") ?? el.getAttributeNS(XLINK, "href");
      if (href !== null) return href;
    }
  }
  return undefined;
}
