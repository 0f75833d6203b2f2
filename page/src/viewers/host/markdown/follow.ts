// Carries out what a click on a link inside a rendered document asks for.
import { opener } from "../shell";
import type { LinkAction } from "./links";
import { findAnchor, scrollToElement } from "./outline";

export function followLink(action: LinkAction, root: HTMLElement, onOpenPath: (path: string) => void): void {
  if (action.kind === "scroll") {
    const anchor = findAnchor(root, action.id);
    if (anchor) scrollToElement(anchor);
  } else if (action.kind === "open-url") {
    opener.openUrl(action.url).catch((error: unknown) => console.error("Could not open the link", error));
  } else if (action.kind === "open-path") onOpenPath(action.path);
}
