import { useEffect, type RefObject } from "react";
import { useIsActive } from "./useIsActive";
import { keyStep } from "./selectAll";

/**
 * Selects the element's contents; a frame's own body when the element is a
 * frame or a frame's document, with nothing left selected around the frame.
 */
export function selectContents(target: Element | Document): void {
  if (target instanceof Element && !(target instanceof HTMLIFrameElement)) {
    target.ownerDocument.getSelection()?.selectAllChildren(target);
    return;
  }
  const inner = target instanceof HTMLIFrameElement ? target.contentDocument : target;
  if (!inner?.body) return;
  if (inner !== document) {
    document.getSelection()?.removeAllRanges();
    // The keyboard follows the selection, so Ctrl+C copies it.
    inner.defaultView?.focus();
  }
  inner.getSelection()?.selectAllChildren(inner.body);
}

/**
 * Ctrl+A over a document shown as page elements selects the element's
 * contents only, not the frame around it, while the viewer's pane is active;
 * `ref` may be a function answering the element at the time of the key.
 */
type Target = Element | Document | null;

export function useSelectWithin(ref: RefObject<Target> | (() => Target), enabled = true): void {
  const isActive = useIsActive();
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      const target = typeof ref === "function" ? ref() : ref.current;
      if (!target || event.defaultPrevented) return;
      if (!keyStep(false, event, isActive()).take) return;
      event.preventDefault();
      selectContents(target);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [ref, enabled, isActive]);
}
