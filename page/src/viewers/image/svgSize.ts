// Whether an SVG states its own size. The engine gives a size-less SVG
// 300 × 150, which cannot be told apart from a real size.
import { parseDocumentXmlOrNull } from "../host";

const ABSOLUTE_LENGTH = /^\s*[+]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?(px|pt|pc|cm|mm|in|q|em|ex|ch|rem)?\s*$/i;

function isAbsolute(value: string | null): boolean {
  return value !== null && ABSOLUTE_LENGTH.test(value);
}

/** True when the root svg element has both width and height as lengths (not percentages). */
export function svgHasSize(text: string): boolean {
  const doc = parseDocumentXmlOrNull(text, "image/svg+xml");
  if (!doc) return false;
  const root = doc.documentElement;
  if (root.localName !== "svg") return false;
  return isAbsolute(root.getAttribute("width")) && isAbsolute(root.getAttribute("height"));
}
