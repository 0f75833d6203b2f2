// Opening an OpenDocument package: its XML documents and pictures, bounded.
import { checkPackageXml } from "../xml";
import { cutXmlElements } from "../xmlCut";
import { parseXml } from "./xml";
import { unpackBounded } from "./unpack";

export interface OdfPackage {
  /** The unpacked members by name: the XML documents and Pictures/. */
  files: Map<string, Uint8Array>;
  content: Document;
  /** styles.xml, when the package has one. */
  styles: Document | null;
  /** Whether paragraphs of content.xml past those asked for were cut before the parse. */
  contentCut: boolean;
}

const PARAGRAPHS = new Set(["text:p", "text:h"]);

const decoder = new TextDecoder();

/** Members the readers use; the rest is never inflated. */
export function odfMemberWanted(name: string): boolean {
  return name.endsWith(".xml") || name.startsWith("Pictures/");
}

/**
 * Unpacks and parses a package; fails without content.xml or past the size
 * limit. With `paragraphs`, content.xml's body is cut before its paragraph
 * after that many.
 */
export function openOdf(bytes: Uint8Array, options: { limit?: number; paragraphs?: number } = {}): OdfPackage {
  const files = unpackBounded(bytes, { accept: odfMemberWanted, limit: options.limit });
  // Pictures are XML too (SVG): every member passes the XML door first.
  checkPackageXml(files);
  const content = files.get("content.xml");
  if (!content) throw new Error("There is no content.xml in this file.");
  const styles = files.get("styles.xml");
  let text = decoder.decode(content);
  let contentCut = false;
  if (options.paragraphs !== undefined) {
    const cut = cutXmlElements(text, PARAGRAPHS, options.paragraphs, "office:body");
    text = cut.text;
    contentCut = cut.cut;
  }
  return {
    files,
    content: parseXml(text),
    styles: styles ? parseXml(decoder.decode(styles)) : null,
    contentCut,
  };
}
