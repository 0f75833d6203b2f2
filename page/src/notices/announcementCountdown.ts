// The time left before an announcement ends, within its last day.
import type { Announcement } from "../generated/commands";
import { readTime } from "./pickAnnouncement";

const HOUR = 3_600_000;
const MINUTE = 60_000;
const WINDOW = 24 * HOUR;

export function announcementCountdown(a: Announcement, now: number): string | null {
  if (!a.countdown) return null;
  const ends = readTime(a.ends);
  if (ends === null) return null;
  const r = ends - now;
  if (r <= 0 || r > WINDOW) return null;
  const hours = Math.floor(r / HOUR);
  const minutes = Math.floor((r % HOUR) / MINUTE);
  return hours > 0 ? `${hours}h ${minutes}m left` : `${Math.max(1, minutes)}m left`;
}

/** The style class of a kind; unknown kinds look like news. */
export const kindClass = (kind: string): string => (kind === "sale" || kind === "last-day" ? kind : "news");
