// The update check: once shortly after start, and on request through checkForUpdates.
import { useCallback, useEffect, useRef, useState } from "react";
import { inShell, updater, UPDATE_ELSEWHERE, type UpdateInfo } from "../ground/bridge";

/** What a check found; the install-kind sentence when this copy updates elsewhere. */
export type CheckOutcome = "available" | "current" | "error" | typeof UPDATE_ELSEWHERE;

/** The wait after mount before the automatic check. */
export const AUTOMATIC_CHECK_MS = 4000;

// The manual check of the mounted banner, if one is mounted.
let manualCheck: (() => Promise<CheckOutcome>) | null = null;

/** Runs a manual check through the mounted banner; "error" when none is mounted. */
export function checkForUpdates(): Promise<CheckOutcome> {
  return manualCheck ? manualCheck() : Promise.resolve("error");
}

export interface UpdateCheck {
  /** The update on offer, or null. */
  update: UpdateInfo | null;
  /** Drops the offer until a later check finds it again. */
  later: () => void;
}

export function useUpdateCheck(): UpdateCheck {
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const ran = useRef(false);
  const inFlight = useRef<Promise<CheckOutcome> | null>(null);

  const check = useCallback((manual: boolean): Promise<CheckOutcome> => {
    if (!inShell) return Promise.resolve("error");
    if (inFlight.current) return inFlight.current;
    ran.current = true;
    const run = updater.check().then(
      (found): CheckOutcome => {
        if (found) {
          setUpdate(found);
          return "available";
        }
        if (manual) setUpdate(null);
        return "current";
      },
      (e: unknown): CheckOutcome => {
        if (!manual) console.warn("Update check failed:", e);
        return e === UPDATE_ELSEWHERE ? UPDATE_ELSEWHERE : "error";
      },
    );
    inFlight.current = run;
    void run.finally(() => {
      if (inFlight.current === run) inFlight.current = null;
    });
    return run;
  }, []);

  useEffect(() => {
    const mine = () => check(true);
    manualCheck = mine;
    const timer = setTimeout(() => {
      if (!ran.current) void check(false);
    }, AUTOMATIC_CHECK_MS);
    return () => {
      clearTimeout(timer);
      if (manualCheck === mine) manualCheck = null;
    };
  }, [check]);

  const later = useCallback(() => setUpdate(null), []);
  return { update, later };
}
