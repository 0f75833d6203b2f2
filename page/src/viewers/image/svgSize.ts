// Whether an SVG states its own size. The engine gives a size-less SVG
// 300 × 150, which cannot be told apart from a real size.
import { parseDocumentXml, XmlRefused } from "../host";

const ABSOLUTE_LENGTH = /^\s*[+]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?(px|pt|pc|cm|mm|in|q|em|ex|ch|rem)?\s*$/i;

function isAbsolute(value: string | null): boolean {
  return value !== null && ABSOLUTE_LENGTH.test(value);
}

/** True when the root svg element has both width and height as lengths (not percentages). */
export function svgHasSize(text: string): boolean {
  let doc: Document;
  try {
    doc = parseDocumentXml(text, "image/svg+xml");
  } catch (error) {
    if (error instanceof XmlRefused) return false;
    throw error;
  }
  const root = doc.documentElement;
  if (doc.getElementsByTagName("parsererror").length > 0) return false;
  if (root.localName !== "svg") return false;
  return isAbsolute(root.getAttribute("width")) && isAbsolute(root.getAttribute("height"));
}
