// Which announcement shows now: the first that has started, not ended, fits
// the plan and was neither dismissed nor postponed.
import type { Announcement } from "../generated/commands";

export interface AnnouncementState {
  dismissed: unknown[];
  later: Record<string, unknown>;
}

/** A date-time text as ms since the epoch; null when absent or unreadable. */
export function readTime(text: string | null): number | null {
  if (text === null || text === "") return null;
  const t = Date.parse(text);
  return Number.isNaN(t) ? null : t;
}

export function pickAnnouncement(
  list: readonly Announcement[],
  now: number,
  plan: string,
  state: AnnouncementState,
): Announcement | null {
  return (
    list.find((a) => {
      const starts = readTime(a.starts);
      const ends = readTime(a.ends);
      // A postponement that is not a finite number counts as none.
      const later = state.later[a.id];
      const until = typeof later === "number" && Number.isFinite(later) ? later : 0;
      return (
        (starts === null || now >= starts) &&
        (ends === null || now < ends) &&
        (a.plans.length === 0 || a.plans.includes(plan)) &&
        !state.dismissed.includes(a.id) &&
        until <= now
      );
    }) ?? null
  );
}
