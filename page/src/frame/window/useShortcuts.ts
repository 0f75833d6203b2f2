import { useEffect, useRef } from "react";
import { shortcutFor, type ShortcutAction } from "./shortcuts";

/** Runs the frame's shortcuts; run answers whether it acted, and only then is the default prevented. */
export function useShortcuts(run: (action: ShortcutAction) => boolean): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = shortcutFor(e);
      if (action && latest.current(action)) e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
