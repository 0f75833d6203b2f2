// Namespaces and small DOM helpers for ODF XML.
import { parseDocumentXml } from "../xml";

export const NS = {
  office: "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
  style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
  text: "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
  draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
  fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
  xlink: "http://www.w3.org/1999/xlink",
  svg: "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
  presentation: "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0",
  table: "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
  meta: "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
  dc: "http://purl.org/dc/elements/1.1/",
} as const;

export type Prefix = keyof typeof NS;

/** Parses checked XML as it stands: a damaged document keeps what the parser read. */
export function parseXml(text: string): Document {
  return parseDocumentXml(text);
}

/** Whether a node is the element prefix:local. */
export function isElement(node: Node | null | undefined, prefix: Prefix, local: string): boolean {
  return (
    !!node &&
    node.nodeType === 1 &&
    (node as Element).namespaceURI === NS[prefix] &&
    (node as Element).localName === local
  );
}

/** The element children of a node, optionally only prefix:local ones. */
export function childElements(node: Node, prefix?: Prefix, local?: string): Element[] {
  const out: Element[] = [];
  for (let c = node.firstChild; c; c = c.nextSibling) {
    if (c.nodeType !== 1) continue;
    if (prefix && local && !isElement(c, prefix, local)) continue;
    out.push(c as Element);
  }
  return out;
}

/** The first prefix:local child of a node. */
export function firstChild(node: Node, prefix: Prefix, local: string): Element | null {
  for (let c = node.firstChild; c; c = c.nextSibling) if (isElement(c, prefix, local)) return c as Element;
  return null;
}

/** Every prefix:local element under a node, at any depth (parser errors are not among them). */
export function descendants(node: Document | Element, prefix: Prefix, local: string): Element[] {
  return Array.from(node.getElementsByTagNameNS(NS[prefix], local));
}

/** The value of prefix:local, or null. */
export function attr(el: Element, prefix: Prefix, local: string): string | null {
  return el.getAttributeNS(NS[prefix], local);
}
