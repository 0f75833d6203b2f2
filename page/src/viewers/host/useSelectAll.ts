import { useEffect, useRef, useState } from "react";
import { clipboard, inShell } from "../../ground/bridge";
import { useIsActive } from "./useIsActive";
import { keyStep, selectAllStep } from "./selectAll";

function writeClipboard(text: string) {
  const done = inShell ? clipboard.writeText(text) : navigator.clipboard?.writeText(text);
  void done?.catch(() => undefined);
}

/**
 * Ctrl+A over a whole text while its pane is active; Ctrl+C then copies it all.
 * The text may be given as a function, asked for only on the copy.
 */
export function useSelectAll(text: string | (() => string), enabled: boolean): boolean {
  const isActive = useIsActive();
  const [selected, setSelected] = useState(false);
  const state = useRef(false);
  const latest = useRef(text);
  latest.current = text;

  useEffect(() => {
    if (!enabled) return;
    const apply = (next: boolean) => {
      if (next !== state.current) {
        state.current = next;
        setSelected(next);
      }
    };
    const onKey = (event: KeyboardEvent) => {
      const result = keyStep(state.current, event, isActive());
      if (result.take) {
        event.preventDefault();
        if (!state.current) document.getSelection()?.removeAllRanges();
      }
      if (result.copy) writeClipboard(typeof latest.current === "string" ? latest.current : latest.current());
      apply(result.selected);
    };
    const onPointer = () => apply(selectAllStep(state.current, { kind: "pointer" }).selected);
    window.addEventListener("keydown", onKey);
    window.addEventListener("pointerdown", onPointer, true);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("pointerdown", onPointer, true);
      apply(false);
    };
  }, [enabled, isActive]);

  return enabled && selected;
}
