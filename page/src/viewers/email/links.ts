// Links inside a message: every click or middle click on one is stopped; a
// plain click on a web or mail address opens it outside the program.

const XLINK = "http://www.w3.org/1999/xlink";
const opened = new Set(["http:", "https:", "mailto:"]);

/** The raw address of the link (a, area or SVG a) the event happened in, or null. */
function linkAddress(event: Event): string | null {
  for (const node of event.composedPath()) {
    // A node of the pictures frame is of another window: no instanceof.
    if ((node as Node).nodeType !== Node.ELEMENT_NODE) continue;
    const target = node as Element;
    if (target.localName !== "a" && target.localName !== "area") continue;
    const raw = target.getAttribute("href") ?? target.getAttributeNS(XLINK, "href");
    if (raw !== null) return raw;
  }
  return null;
}

/** Handles a click or auxclick inside the message; open gets the address to open outside. */
export function followLink(event: MouseEvent, open: (url: string) => void): void {
  const raw = linkAddress(event);
  if (raw === null) return;
  event.preventDefault();
  event.stopPropagation();
  const plain = !event.ctrlKey && !event.metaKey && !event.shiftKey && !event.altKey;
  if (event.type !== "click" || event.button !== 0 || !plain) return;
  let url: URL;
  try {
    // Against a base nothing resolves under, so only whole addresses open.
    url = new URL(raw, "about:blank");
  } catch {
    return;
  }
  if (opened.has(url.protocol)) open(url.href);
}
