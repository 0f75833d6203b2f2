// Fetches the site's announcements, keeps the clock and remembers what the
// user dismissed or postponed.
import { useCallback, useEffect, useState } from "react";
import type { Announcement } from "../generated/commands";
import { settingKeys, useSetting } from "../settings";
import { inShell, invoke } from "../ground/bridge";
import { pickAnnouncement } from "./pickAnnouncement";

export const REFRESH_MS = 21_600_000;
export const TICK_MS = 30_000;
export const LATER_MS = 86_400_000;
const KEPT_DISMISSALS = 50;
const PLAN = "free";

export interface Announcements {
  item: Announcement | null;
  now: number;
  dismiss: (id: string) => void;
  later: (id: string) => void;
  followed: (id: string) => void;
}

export function useAnnouncements(): Announcements {
  const key = settingKeys.announcements;
  const [list, setList] = useState<Announcement[]>([]);
  const [state, setState] = useSetting(key.name, key.fallback, key.check);
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    if (!inShell) return;
    const fetchList = () =>
      invoke("announcements", {}).then(setList, (e: unknown) => console.warn(`Announcements: ${String(e)}`));
    void fetchList();
    const timer = window.setInterval(() => void fetchList(), REFRESH_MS);
    return () => window.clearInterval(timer);
  }, []);

  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), TICK_MS);
    return () => window.clearInterval(timer);
  }, []);

  const dismiss = useCallback(
    (id: string) =>
      setState((s) => ({ ...s, dismissed: [...s.dismissed.filter((d) => d !== id), id].slice(-KEPT_DISMISSALS) })),
    [setState],
  );
  const later = useCallback(
    (id: string) => setState((s) => ({ ...s, later: { ...s.later, [id]: Date.now() + LATER_MS } })),
    [setState],
  );
  // Only the review request reacts to a followed link; it has no sites yet.
  const followed = useCallback(() => {}, []);

  return { item: pickAnnouncement(list, now, PLAN, state), now, dismiss, later, followed };
}
