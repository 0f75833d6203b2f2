import { decodeFb2 } from "./decode";
import { keptHref } from "./links";
import { parseDocumentXml } from "../host";

// FictionBook XML made into page elements. Everything is built with
// createElement and textContent; no book text passes through markup.

export interface Book {
  title: string;
  authors: string[];
  /** The cover and the bodies. */
  page: DocumentFragment;
  words: number;
}

const XLINK = "http://www.w3.org/1999/xlink";
const pictureTypes = new Set(["image/png", "image/jpeg", "image/jpg", "image/gif", "image/webp"]);
const inlineTags: Record<string, string> = {
  emphasis: "em",
  strong: "strong",
  strikethrough: "s",
  sub: "sub",
  sup: "sup",
  code: "code",
  style: "span",
};

const childrenOf = (element: Element | undefined, name: string) =>
  element ? [...element.children].filter((child) => child.localName === name) : [];
const childOf = (element: Element | undefined, name: string) => childrenOf(element, name)[0];
const collapsed = (element: Element | undefined) => (element?.textContent ?? "").replace(/\s+/g, " ").trim();

function hrefOf(element: Element): string {
  return element.getAttributeNS(XLINK, "href") ?? element.getAttribute("l:href") ?? element.getAttribute("href") ?? "";
}

class Reader {
  words = 0;
  headings = 0;
  pictures = new Map<string, string>();

  constructor(readonly doc: Document) {}

  picture(element: Element, className: string): HTMLImageElement | null {
    const source = this.pictures.get(hrefOf(element).replace(/^#/, ""));
    if (!source) return null;
    const img = this.doc.createElement("img");
    img.className = className;
    img.src = source;
    img.alt = element.getAttribute("alt") ?? "";
    return img;
  }

  inline(from: Element, into: Node): void {
    for (const node of from.childNodes) {
      if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) {
        const text = node.textContent ?? "";
        this.words += text.match(/\S+/g)?.length ?? 0;
        into.appendChild(this.doc.createTextNode(text));
        continue;
      }
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      const element = node as Element;
      const name = element.localName;
      if (name in inlineTags) {
        const made = this.doc.createElement(inlineTags[name]);
        this.inline(element, made);
        into.appendChild(made);
      } else if (name === "a") {
        const link = this.doc.createElement("a");
        const href = keptHref(hrefOf(element));
        if (href !== null) link.setAttribute("href", href);
        this.inline(element, link);
        if (element.getAttribute("type") === "note") {
          const sup = this.doc.createElement("sup");
          sup.appendChild(link);
          into.appendChild(sup);
        } else into.appendChild(link);
      } else if (name === "image") {
        const img = this.picture(element, "fb2-picture");
        if (img) into.appendChild(img);
      } else this.inline(element, into);
    }
  }

  made(element: Element, tag: string, className?: string): HTMLElement {
    const made = this.doc.createElement(tag);
    if (className) made.className = className;
    if (element.id) made.id = element.id;
    return made;
  }

  blocks(from: Element, depth: number, into: Node): void {
    for (const child of from.children) {
      const block = this.block(child, depth);
      if (block) into.appendChild(block);
    }
  }

  block(element: Element, depth: number): Node | null {
    const name = element.localName;
    switch (name) {
      case "section": {
        const section = this.made(element, "section");
        this.blocks(element, depth + 1, section);
        return section;
      }
      case "title": {
        const heading = this.doc.createElement(`h${Math.min(6, depth + 1)}`);
        heading.id = element.id || `fb2-heading-${this.headings++}`;
        heading.setAttribute("dir", "auto");
        const lines = childrenOf(element, "p");
        if (lines.length === 0) this.inline(element, heading);
        lines.forEach((line, i) => {
          if (i > 0) heading.appendChild(this.doc.createElement("br"));
          this.inline(line, heading);
        });
        return heading;
      }
      case "p":
      case "v":
      case "subtitle":
      case "text-author": {
        const className = name === "subtitle" || name === "text-author" ? `fb2-${name}` : undefined;
        const paragraph = this.made(element, "p", className);
        paragraph.setAttribute("dir", "auto");
        this.inline(element, paragraph);
        return paragraph;
      }
      case "empty-line":
        return this.doc.createElement("br");
      case "image": {
        const img = this.picture(element, "fb2-picture");
        if (img && element.id) img.id = element.id;
        return img;
      }
      case "epigraph":
      case "cite":
      case "annotation":
      case "poem":
      case "stanza": {
        const quote = name === "poem" || name === "stanza" ? "div" : "blockquote";
        const block = this.made(element, quote, `fb2-${name}`);
        this.blocks(element, depth, block);
        return block;
      }
      case "table": {
        const table = this.made(element, "table");
        for (const row of childrenOf(element, "tr")) {
          const tr = this.made(row, "tr");
          for (const cell of row.children) {
            const made = this.made(cell, cell.localName === "th" ? "th" : "td");
            this.inline(cell, made);
            tr.appendChild(made);
          }
          table.appendChild(tr);
        }
        return table;
      }
      default:
        return null;
    }
  }
}

/** Reads a FictionBook file; throws with the sentence to show when it cannot. */
export function readFb2(bytes: Uint8Array, page: Document = document): Book {
  const xml = parseDocumentXml(decodeFb2(bytes));
  // A parse error sits inside whatever root was parsed, so it is looked for first.
  if (xml.getElementsByTagNameNS("*", "parsererror").length > 0) throw new Error("This book's XML is damaged.");
  const root = xml.documentElement;
  if (root.localName !== "FictionBook") throw new Error("This is not a FictionBook file.");

  const reader = new Reader(page);
  for (const binary of childrenOf(root, "binary")) {
    const type = (binary.getAttribute("content-type") ?? "").toLowerCase();
    if (binary.id && pictureTypes.has(type))
      reader.pictures.set(binary.id, `data:${type};base64,${(binary.textContent ?? "").replace(/\s+/g, "")}`);
  }

  const info = childOf(childOf(root, "description"), "title-info");
  const authors = childrenOf(info, "author")
    .map((author) => {
      const parts = ["first-name", "middle-name", "last-name"]
        .map((n) => collapsed(childOf(author, n)))
        .filter(Boolean);
      return parts.length ? parts.join(" ") : collapsed(childOf(author, "nickname"));
    })
    .filter(Boolean);

  const fragment = page.createDocumentFragment();
  const cover = childOf(childOf(info, "coverpage"), "image");
  const coverPicture = cover && reader.picture(cover, "fb2-cover");
  if (coverPicture) fragment.appendChild(coverPicture);
  for (const body of childrenOf(root, "body")) {
    const block = page.createElement("div");
    block.className = body.getAttribute("name") === "notes" ? "fb2-body fb2-notes" : "fb2-body";
    reader.blocks(body, 0, block);
    fragment.appendChild(block);
  }
  return { title: collapsed(childOf(info, "book-title")), authors, page: fragment, words: reader.words };
}
