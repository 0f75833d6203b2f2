// A book's section made harmless before it is shown: no script, frames,
// handlers or script addresses, nothing fetched from outside, and a strict
// content policy for (X)HTML sections. Font sizes follow the reader's zoom.
import { parseDocumentXml, restrictReferences } from "../host";
import { relativeFontSizes } from "./fontSizes";

const CSP =
  "default-src 'none'; script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; img-src blob: data:; media-src blob: data:; font-src blob: data:; style-src blob: data: 'unsafe-inline'";
const XHTML = "http://www.w3.org/1999/xhtml";
const removed = "script, iframe, frame, frameset, embed, applet, base, noscript, meta[http-equiv]";
const urlAttributes = new Set(["href", "src", "action", "formaction", "data", "poster", "xlink:href"]);

/** Whether an address runs script once the engine's parser has read it. */
export function isScriptUrl(value: string): boolean {
  const text = value
    .replace(/[\t\n\r]/g, "")
    .replace(/^[\u0000-\u0020]+/, "")
    .toLowerCase();
  return text.startsWith("javascript:") || text.startsWith("vbscript:");
}

export interface CleanSection {
  text: string;
  type: string;
}

export function sanitizeBookSection(text: string, type: string): CleanSection {
  const parser = new DOMParser();
  let doc =
    type === "text/html" ? parser.parseFromString(text, type) : parseDocumentXml(text, type as DOMParserSupportedType);
  if (type !== "text/html" && doc.getElementsByTagName("parsererror").length > 0) {
    type = "text/html";
    doc = parser.parseFromString(text, "text/html");
  }
  for (let node = doc.firstChild; node;) {
    const next = node.nextSibling;
    if (node.nodeType === Node.PROCESSING_INSTRUCTION_NODE && /xsl/i.test((node as ProcessingInstruction).data)) {
      node.remove();
    }
    node = next;
  }
  for (const el of [...doc.querySelectorAll(removed)]) el.remove();
  for (const object of [...doc.querySelectorAll("object")]) object.replaceWith(...object.childNodes);
  // Animations that could turn a link into a script address later.
  for (const el of [...doc.querySelectorAll("animate, set")]) {
    if (/^(?:xlink:)?href$/i.test(el.getAttribute("attributeName") ?? "")) el.remove();
  }
  for (const el of doc.querySelectorAll("*")) {
    for (const attr of [...el.attributes]) {
      const name = attr.name.toLowerCase();
      if (name.startsWith("on") || (urlAttributes.has(name) && isScriptUrl(attr.value))) el.removeAttributeNode(attr);
    }
  }
  for (const link of [...doc.querySelectorAll("link")]) {
    if (!/^(?:blob|data):/i.test((link.getAttribute("href") ?? "").trim())) link.remove();
  }
  const root = doc.documentElement;
  if (root) restrictReferences(root);
  for (const style of doc.querySelectorAll("style")) {
    if (style.textContent) style.textContent = relativeFontSizes(style.textContent);
  }
  for (const el of doc.querySelectorAll("[style]"))
    el.setAttribute("style", relativeFontSizes(el.getAttribute("style")!));
  if (type === "image/svg+xml") return { text: new XMLSerializer().serializeToString(doc), type };

  let head = doc.querySelector("head");
  if (!head && root) {
    head = type === "text/html" ? doc.createElement("head") : doc.createElementNS(XHTML, "head");
    root.prepend(head);
  }
  if (head) {
    const meta = type === "text/html" ? doc.createElement("meta") : doc.createElementNS(XHTML, "meta");
    meta.setAttribute("http-equiv", "Content-Security-Policy");
    meta.setAttribute("content", CSP);
    head.prepend(meta);
  }
  if (type === "text/html") return { text: `<!DOCTYPE html>\n${root?.outerHTML ?? ""}`, type };
  return { text: new XMLSerializer().serializeToString(doc), type };
}
