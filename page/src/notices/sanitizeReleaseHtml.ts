// Reduces release-note HTML to a few text tags, https links and pictures.
import { siteBaseUrl } from "../reports/site";

const REMOVED = new Set(["SVG", "SCRIPT", "STYLE", "IFRAME", "OBJECT", "VIDEO", "AUDIO", "FORM", "INPUT", "BUTTON"]);
const KEPT = new Set([
  "P",
  "H2",
  "H3",
  "H4",
  "UL",
  "OL",
  "LI",
  "STRONG",
  "B",
  "EM",
  "I",
  "A",
  "IMG",
  "BR",
  "CODE",
  "BLOCKQUOTE",
  "FIGURE",
  "FIGCAPTION",
]);

// An https address, or one on the site's own origin; null for anything else.
function allowedAddress(raw: string | null, base: string): string | null {
  if (raw === null || raw === "") return null;
  let url: URL;
  try {
    url = base === "" ? new URL(raw) : new URL(raw, base + "/");
  } catch {
    return null;
  }
  if (url.protocol === "https:") return url.href;
  if (base !== "" && url.origin === new URL(base).origin) return url.href;
  return null;
}

function clean(parent: Element, base: string): void {
  for (const el of Array.from(parent.children)) {
    const tag = el.tagName.toUpperCase();
    if (REMOVED.has(tag)) {
      el.remove();
      continue;
    }
    clean(el, base);
    if (!KEPT.has(tag)) {
      el.replaceWith(...Array.from(el.childNodes));
      continue;
    }
    const href = el.getAttribute("href");
    const src = el.getAttribute("src");
    const alt = el.getAttribute("alt");
    for (const name of el.getAttributeNames()) el.removeAttribute(name);
    if (tag === "A") {
      const address = allowedAddress(href, base);
      if (address !== null) el.setAttribute("href", address);
    } else if (tag === "IMG") {
      const address = allowedAddress(src, base);
      if (address === null) el.remove();
      else {
        el.setAttribute("src", address);
        el.setAttribute("alt", alt ?? "");
      }
    }
  }
}

export function sanitizeReleaseHtml(html: string, base: string = siteBaseUrl): string {
  // An inert document, parsed as a body so a stray end tag loses nothing.
  const doc = new DOMParser().parseFromString("<!doctype html><body>" + html, "text/html");
  clean(doc.body, base);
  return doc.body.innerHTML;
}
