// The one door for document XML on the page: every parse and every library
// that reads XML gets text the entity check has passed.
import { checkXml, xmlBytesDeclareEntities, XmlRefused } from "./xmlCheck";

export { checkXml, XmlRefused, XML_REFUSED } from "./xmlCheck";

/** Parses document XML once checked; throws XmlRefused when it declares entities. */
export function parseDocumentXml(text: string, type: DOMParserSupportedType = "application/xml"): Document {
  return new DOMParser().parseFromString(checkXml(text), type);
}

/** Parses document XML once checked; null when it declares entities or does not parse. */
export function parseDocumentXmlOrNull(
  text: string,
  type: DOMParserSupportedType = "application/xml",
): Document | null {
  let doc: Document;
  try {
    doc = parseDocumentXml(text, type);
  } catch (error) {
    if (error instanceof XmlRefused) return null;
    throw error;
  }
  return doc.getElementsByTagNameNS("*", "parsererror").length > 0 ? null : doc;
}

/** Checks bytes read as the engine reads XML; throws XmlRefused when they declare entities. */
export function checkXmlBytes(bytes: Uint8Array): Uint8Array {
  if (xmlBytesDeclareEntities(bytes)) throw new XmlRefused();
  return bytes;
}

const space = new Set([0x20, 0x09, 0x0a, 0x0d, 0x00]);

/** Whether the bytes could be XML: "<" after a mark and space, in any of its encodings. */
function mayBeXml(bytes: Uint8Array): boolean {
  let at = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  if ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff)) at = 2;
  const end = Math.min(bytes.length, at + 256);
  while (at < end && space.has(bytes[at])) at++;
  return bytes[at] === 0x3c;
}

/**
 * Checks every member of a package that could be XML, whatever its name, so
 * a library handed the package reads only checked XML. Throws XmlRefused.
 */
export function checkPackageXml(files: Iterable<[string, Uint8Array]>): void {
  for (const [, bytes] of files) if (mayBeXml(bytes)) checkXmlBytes(bytes);
}
