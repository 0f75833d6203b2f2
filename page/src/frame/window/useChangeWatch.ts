// Follows the shown document on disk: at once, every 2 s while the page is
// visible, and on every window focus. A failure is reported once until it
// changes, so a dismissed banner does not come back on the next tick.
import { useEffect, useRef } from "react";
import type { DocumentInfo } from "../../viewers/types";
import { invoke } from "../../ground/bridge";
import { fileName, shownName } from "./fileName";

export const WATCH_PERIOD_MS = 2000;

interface ChangeWatchCallbacks {
  onChanged: (doc: DocumentInfo) => void;
  onError: (text: string) => void;
}

export function useChangeWatch(doc: DocumentInfo | null, callbacks: ChangeWatchCallbacks): void {
  const latest = useRef(callbacks);
  latest.current = callbacks;
  const path = doc?.path;
  const modified = doc?.modified;

  useEffect(() => {
    if (path === undefined) return;
    let busy = false;
    let gone = false;
    let failed: string | null = null;
    // One check at a time: the tick and the focus check share this guard.
    const check = async () => {
      if (busy) return;
      busy = true;
      try {
        const time = await invoke("document_modified", { path }).catch(() => null);
        if (gone || time === null || time === modified) return;
        try {
          const fresh = await invoke("stat_document", { path });
          failed = null;
          if (!gone) latest.current.onChanged(fresh);
        } catch (e) {
          const text = `${shownName(fileName(path))}: ${e instanceof Error ? e.message : String(e)}`;
          if (gone || text === failed) return;
          failed = text;
          latest.current.onError(text);
        }
      } finally {
        busy = false;
      }
    };
    void check();
    const timer = setInterval(() => {
      if (document.visibilityState !== "hidden") void check();
    }, WATCH_PERIOD_MS);
    const onFocus = () => void check();
    window.addEventListener("focus", onFocus);
    return () => {
      gone = true;
      clearInterval(timer);
      window.removeEventListener("focus", onFocus);
    };
  }, [path, modified]);
}
