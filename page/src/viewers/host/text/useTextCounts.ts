import { useEffect, useState } from "react";
import type { Counts } from "./counts";
import { countInWorker } from "./countWorker";

/** Counts words and lines of text off the page thread; undefined until the first reply. */
export function useTextCounts(text: string | undefined | null): Counts | undefined {
  const [counts, setCounts] = useState<Counts>();
  // The counts of the earlier text stay until the new ones arrive, or for
  // good when counting fails.
  useEffect(() => (text == null ? undefined : countInWorker(text, setCounts)), [text]);
  return counts;
}
