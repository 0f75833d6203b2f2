import { useEffect, type RefObject } from "react";
import { useIsActive } from "./useIsActive";
import { focusInField, selectAllStep } from "./selectAll";

/** Selects the element's contents; a frame's own body when the element is one. */
export function selectContents(element: Element): void {
  let root: Node = element;
  let selection = element.ownerDocument.getSelection();
  if (element instanceof HTMLIFrameElement) {
    const inner = element.contentDocument;
    if (!inner?.body) return;
    root = inner.body;
    selection = inner.getSelection();
  }
  selection?.selectAllChildren(root);
}

/**
 * Ctrl+A over a document shown as page elements selects the element's
 * contents only, not the frame around it, while the viewer's pane is active.
 */
export function useSelectWithin(ref: RefObject<Element | null>, enabled = true): void {
  const isActive = useIsActive();
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      const element = ref.current;
      if (!element || event.defaultPrevented) return;
      const ours = isActive() && !focusInField(document);
      const step = selectAllStep(false, {
        kind: "key",
        key: event.key,
        ctrl: event.ctrlKey,
        alt: event.altKey,
        meta: event.metaKey,
        ours,
      });
      if (!step.take) return;
      event.preventDefault();
      selectContents(element);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [ref, enabled, isActive]);
}
