// Opening an OpenDocument package: its XML documents and pictures, bounded.
import { checkPackageXml } from "../xml";
import { parseXml } from "./xml";
import { unpackBounded } from "./unpack";

export interface OdfPackage {
  /** The unpacked members by name: the XML documents and Pictures/. */
  files: Map<string, Uint8Array>;
  content: Document;
  /** styles.xml, when the package has one. */
  styles: Document | null;
}

const decoder = new TextDecoder();

/** Members the readers use; the rest is never inflated. */
export function odfMemberWanted(name: string): boolean {
  return name.endsWith(".xml") || name.startsWith("Pictures/");
}

/** Unpacks and parses a package; fails without content.xml or past the size limit. */
export function openOdf(bytes: Uint8Array, options: { limit?: number } = {}): OdfPackage {
  const files = unpackBounded(bytes, { accept: odfMemberWanted, limit: options.limit });
  // Pictures are XML too (SVG): every member passes the XML door first.
  checkPackageXml(files);
  const content = files.get("content.xml");
  if (!content) throw new Error("There is no content.xml in this file.");
  const styles = files.get("styles.xml");
  return {
    files,
    content: parseXml(decoder.decode(content)),
    styles: styles ? parseXml(decoder.decode(styles)) : null,
  };
}
