// What a click on a link inside a paged document does: as in a rendered
// document, and a local file: address opens its path.
import { hasHiddenStep } from "..";
import { linkAction, type LinkAction } from "../markdown/links";

export function pagedLinkAction(href: string, folder: string): LinkAction {
  if (/^file:/i.test(href)) {
    try {
      const url = new URL(href);
      if (url.host !== "" && url.host !== "localhost") return { kind: "none" };
      const path = decodeURIComponent(url.pathname);
      return hasHiddenStep(path) ? { kind: "none" } : { kind: "open-path", path };
    } catch {
      return { kind: "none" };
    }
  }
  return linkAction(href, folder);
}
