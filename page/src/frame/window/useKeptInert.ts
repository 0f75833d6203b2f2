// Kept documents take no focus, pointer or selection: they are inert. Making a
// document inert, or not, restyles every element in it, so after a switch that
// waits until the shown document is on screen: the user's next move or key, or
// a moment's rest, whichever comes first.
import { useEffect, type RefObject } from "react";

const REST_MS = 250;
const INPUT = ["pointermove", "pointerdown", "keydown", "focusin", "wheel"] as const;

export function useKeptInert(pageRef: RefObject<HTMLElement | null>, shown: unknown): void {
  useEffect(() => {
    const page = pageRef.current;
    const win = page?.ownerDocument.defaultView;
    if (!page || !win) return;
    const stop = () => {
      clearTimeout(timer);
      for (const name of INPUT) win.removeEventListener?.(name, apply, true);
    };
    const apply = (event?: Event) => {
      stop();
      for (const el of page.querySelectorAll<HTMLElement>(":scope > .doc-shown, :scope > .kept-hidden")) {
        const hidden = el.classList.contains("kept-hidden");
        if (el.inert !== hidden) el.inert = hidden;
      }
      // Focus that got in before: the engine would drop it only later.
      const target = event?.type === "focusin" ? event.target : null;
      if (target instanceof Element && target.closest(".kept-hidden")) page.focus();
    };
    // A page torn down without unmounting (a closing window) is left alone.
    const timer = setTimeout(() => page.isConnected && apply(), REST_MS);
    for (const name of INPUT) win.addEventListener(name, apply, { capture: true, passive: true });
    return stop;
  }, [pageRef, shown]);
}
