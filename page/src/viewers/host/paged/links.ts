// What a click on a link inside a paged document does.
import { isAbsoluteUrl, resolvePath } from "../../paths";

export type PagedLinkAction =
  | { kind: "scroll"; id: string }
  | { kind: "open-url"; url: string }
  | { kind: "open-path"; path: string }
  | { kind: "none" };

const openable = /^(?:https?|mailto):/i;

/** The action for a link's raw href in a document inside folder. */
export function pagedLinkAction(href: string, folder: string): PagedLinkAction {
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
  if (/^file:/i.test(href)) {
    try {
      const url = new URL(href);
      if (url.host !== "" && url.host !== "localhost") return { kind: "none" };
      return { kind: "open-path", path: decodeURIComponent(url.pathname) };
    } catch {
      return { kind: "none" };
    }
  }
  if (href === "" || isAbsoluteUrl(href)) return { kind: "none" };
  return { kind: "open-path", path: resolvePath(folder, href) };
}
