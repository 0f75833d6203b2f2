// Marks open documents that no pane shows when they change on disk: every
// 5 s while the page is visible, one document after another. A mark goes
// when a pane shows the document or it is closed.
import { useEffect, useState } from "react";
import { invoke } from "../../ground/bridge";
import type { FrameState } from "./documents";

export const BACKGROUND_PERIOD_MS = 5000;

const notShown = (frame: FrameState) =>
  frame.documents.filter((d) => !frame.panes.panes.some((p) => p.path === d.path));

export function useBackgroundCheck(frame: () => FrameState, state: FrameState, enabled: boolean): ReadonlySet<string> {
  const [changed, setChanged] = useState<ReadonlySet<string>>(() => new Set());

  useEffect(() => {
    if (!enabled) return;
    let running = false;
    let gone = false;
    const check = async () => {
      if (running || document.visibilityState === "hidden") return;
      running = true;
      try {
        for (const doc of notShown(frame())) {
          const time = await invoke("document_modified", { path: doc.path }).catch(() => null);
          if (gone) return;
          if (time === null || time === doc.modified) continue;
          // Shown or closed meanwhile: the pane follows it, or it is gone.
          if (!notShown(frame()).some((d) => d.path === doc.path)) continue;
          setChanged((marks) => (marks.has(doc.path) ? marks : new Set(marks).add(doc.path)));
        }
      } finally {
        running = false;
      }
    };
    const timer = setInterval(() => void check(), BACKGROUND_PERIOD_MS);
    return () => {
      gone = true;
      clearInterval(timer);
    };
  }, [enabled, frame]);

  useEffect(() => {
    const unshown = new Set(notShown(state).map((d) => d.path));
    setChanged((marks) => {
      const kept = [...marks].filter((path) => unshown.has(path));
      return kept.length === marks.size ? marks : new Set(kept);
    });
  }, [state]);

  return changed;
}
