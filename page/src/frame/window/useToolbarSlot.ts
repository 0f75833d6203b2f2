import { useState } from "react";

/**
 * The element a viewer's toolbar goes into: made with the frame, so the
 * viewer's buttons are in its first commit instead of a second render after
 * the header mounts. The header that shows it puts it in place.
 */
export function useToolbarSlot(): HTMLElement {
  const [slot] = useState(() => {
    const el = document.createElement("div");
    el.className = "viewer-toolbar";
    return el;
  });
  return slot;
}
