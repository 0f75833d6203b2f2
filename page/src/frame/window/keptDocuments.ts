// The documents a pane keeps mounted: the one shown and the last few shown
// before it, so switching back needs no new load. Slots keep their order, so
// a kept viewer is never moved in the page (a move would reset its scrolling
// and reload its frames).
import type { DocumentInfo } from "../../viewers/types";

export const KEPT_PER_PANE = 3;

export interface Kept {
  /** In page order; one entry per path. */
  slots: readonly DocumentInfo[];
  /** Paths, most recently shown first. */
  recency: readonly string[];
}

export const noneKept: Kept = { slots: [], recency: [] };

/** The kept set after `shown` is shown, given the documents still open. */
export function nextKept(
  kept: Kept,
  shown: DocumentInfo | null,
  open: readonly DocumentInfo[],
  limit = KEPT_PER_PANE,
): Kept {
  const byPath = new Map(open.map((d) => [d.path, d]));
  let slots = kept.slots.flatMap((d) => {
    const now = byPath.get(d.path);
    return now ? [now] : [];
  });
  let recency = kept.recency.filter((p) => byPath.has(p));
  if (shown) {
    recency = [shown.path, ...recency.filter((p) => p !== shown.path)];
    const at = slots.findIndex((d) => d.path === shown.path);
    if (at >= 0) slots = slots.map((d, i) => (i === at ? shown : d));
    else if (slots.length < limit) slots = [...slots, shown];
    else {
      const oldest = recency[recency.length - 1];
      slots = slots.map((d) => (d.path === oldest ? shown : d));
    }
    recency = recency.slice(0, limit);
  }
  const keep = new Set(recency);
  slots = slots.filter((d) => keep.has(d.path));
  return sameKept(kept, slots, recency) ? kept : { slots, recency };
}

function sameKept(kept: Kept, slots: readonly DocumentInfo[], recency: readonly string[]): boolean {
  return (
    kept.slots.length === slots.length &&
    kept.slots.every((d, i) => d === slots[i]) &&
    kept.recency.length === recency.length &&
    kept.recency.every((p, i) => p === recency[i])
  );
}
