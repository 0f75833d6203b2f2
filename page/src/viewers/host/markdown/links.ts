// What a click on a link inside a rendered document does.
import { hasHiddenStep, isAbsoluteUrl, resolvePath } from "..";

export type LinkAction =
  | { kind: "scroll"; id: string }
  | { kind: "open-url"; url: string }
  | { kind: "open-path"; path: string }
  | { kind: "none" };

const openable = /^(?:https?|mailto):/i;

/** The action for a link's raw href in a document inside folder. */
export function linkAction(href: string, folder: string): LinkAction {
  if (href.startsWith("#")) {
    let id = href.slice(1);
    try {
      id = decodeURIComponent(id);
    } catch {
      // A malformed escape: look the text up as written.
    }
    return { kind: "scroll", id };
  }
  if (openable.test(href)) return { kind: "open-url", url: href };
  if (href === "" || isAbsoluteUrl(href)) return { kind: "none" };
  const path = resolvePath(folder, href);
  // Hidden files are not opened from a document, as the local-file scheme does not serve them.
  return hasHiddenStep(path) ? { kind: "none" } : { kind: "open-path", path };
}

const XLINK = "http://www.w3.org/1999/xlink";
const SVG = "http://www.w3.org/2000/svg";

/** The raw href of the link a click landed in, looking no further out than block. */
export function linkHref(target: EventTarget | null, block: Element): string | undefined {
  let node = target instanceof Node ? target : null;
  if (node && node.nodeType !== Node.ELEMENT_NODE) node = node.parentNode;
  for (let el = node as Element | null; el && block.contains(el); el = el.parentElement) {
    const name = el.localName;
    if (el.namespaceURI === SVG) {
      if (name === "a") {
        const href = el.getAttribute("href") ?? el.getAttributeNS(XLINK, "href") ?? el.getAttribute("xlink:href");
        if (href !== null) return href;
      }
    } else if ((name === "a" || name === "area") && el.hasAttribute("href")) {
      return el.getAttribute("href")!;
    }
    if (el === block) break;
  }
  return undefined;
}
