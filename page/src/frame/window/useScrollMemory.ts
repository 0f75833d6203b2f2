// Where each document's page was scrolled, for the life of the page.
// Reading viewers load after mounting, so a remembered offset the page is
// still too short for stays pending and is applied again as the page grows,
// until it lands or the user scrolls.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";

const offsets = new Map<string, number>();

export function useScrollMemory(
  pageRef: RefObject<HTMLElement | null>,
  innerRef: RefObject<HTMLElement | null>,
  path: string | null,
  enabled: boolean,
): void {
  const pending = useRef<number | null>(null);
  const current = useRef<string | null>(null);
  current.current = enabled ? path : null;

  useLayoutEffect(() => {
    const page = pageRef.current;
    pending.current = null;
    if (!page || !enabled || path === null) return;
    const target = offsets.get(path) ?? 0;
    page.scrollTop = target;
    if (Math.abs(page.scrollTop - target) >= 1) pending.current = target;
  }, [pageRef, path, enabled]);

  useEffect(() => {
    const page = pageRef.current;
    const inner = innerRef.current;
    if (!page) return;
    const onScroll = () => {
      if (pending.current === null && current.current !== null) offsets.set(current.current, page.scrollTop);
    };
    const userScrolls = () => {
      pending.current = null;
    };
    const events = ["wheel", "keydown", "pointerdown", "touchstart"] as const;
    page.addEventListener("scroll", onScroll, { passive: true });
    for (const e of events) page.addEventListener(e, userScrolls, { passive: true });
    let observer: ResizeObserver | undefined;
    if (inner && typeof ResizeObserver !== "undefined") {
      observer = new ResizeObserver(() => {
        const target = pending.current;
        if (target === null) return;
        page.scrollTop = target;
        if (Math.abs(page.scrollTop - target) < 1) pending.current = null;
      });
      observer.observe(inner);
    }
    return () => {
      page.removeEventListener("scroll", onScroll);
      for (const e of events) page.removeEventListener(e, userScrolls);
      observer?.disconnect();
    };
  }, [pageRef, innerRef, path, enabled]);
}
