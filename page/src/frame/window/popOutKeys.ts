// The pop-out window's keys: only the zoom shortcuts act there.
import { shortcutFor } from "./shortcuts";

interface KeyFacts {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

/** One zoom step up (1) or down (-1), back to 1 (0), or null for any other key. */
export function popOutZoomKey(e: KeyFacts): 1 | -1 | 0 | null {
  switch (shortcutFor(e)) {
    case "zoom-in":
      return 1;
    case "zoom-out":
      return -1;
    case "zoom-reset":
      return 0;
    default:
      return null;
  }
}
