import { useEffect, useRef, useState } from "react";
import { clipboard, inShell } from "../../shell/bridge";
import { useIsActive } from "./useIsActive";
import { focusInField, selectAllStep } from "./selectAll";

function writeClipboard(text: string) {
  const done = inShell ? clipboard.writeText(text) : navigator.clipboard?.writeText(text);
  void done?.catch(() => undefined);
}

/** Ctrl+A over a whole text while its pane is active; Ctrl+C then copies it all. */
export function useSelectAll(text: string, enabled: boolean): boolean {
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
      const ours = isActive() && !focusInField(document);
      const result = selectAllStep(state.current, {
        kind: "key",
        key: event.key,
        ctrl: event.ctrlKey,
        alt: event.altKey,
        meta: event.metaKey,
        ours,
      });
      if (result.take) {
        event.preventDefault();
        if (!state.current) document.getSelection()?.removeAllRanges();
      }
      if (result.copy) writeClipboard(latest.current);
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
