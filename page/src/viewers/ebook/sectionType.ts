// What the engine will read a book's file as, by its declared type's essence.

export type ReadAs = "text/html" | "application/xhtml+xml" | "image/svg+xml" | "text/css";

/** The parser a type leads to: HTML, XML (shown as XHTML), SVG or CSS; null for the rest. */
export function readAs(type: string | undefined | null): ReadAs | null {
  const essence = (type ?? "").split(";")[0].trim().toLowerCase();
  if (essence === "text/html") return "text/html";
  if (essence === "image/svg+xml") return "image/svg+xml";
  if (essence === "text/css") return "text/css";
  if (essence === "application/xml" || essence === "text/xml" || essence.endsWith("+xml")) {
    return "application/xhtml+xml";
  }
  return null;
}

/**
 * How a spine section is read: text, style sheets and media are shown as
 * they are (null); any other type the engine might sniff is read as HTML.
 */
export function sectionReadAs(type: string | undefined | null): ReadAs | null {
  const kind = readAs(type);
  if (kind === "text/css") return null;
  if (kind) return kind;
  const essence = (type ?? "").split(";")[0].trim().toLowerCase();
  return essence === "text/plain" || /^(?:image|audio|video)\/[^/]+$/.test(essence) ? null : "text/html";
}
