// The end area of a header bar: the viewer's toolbar slot, the zoom buttons and
// the frame's own buttons. What does not fit beside the title gives way (see
// fitHeader); the title keeps at least `reserve` pixels of its text.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Ellipsis } from "lucide-react";
import { IconButton } from "../../ground/kit";
import { fitHeader, itemsWidth, type HeaderFit } from "./headerFit";
import "./headertools.css";

interface HeaderToolsProps {
  /** The viewer-toolbar slot it shows (see useToolbarSlot); without it the area has no slot. */
  slot?: HTMLElement;
  /** The zoom buttons (and their divider), or nothing. */
  zoom?: ReactNode;
  reserve: number;
  /** The area moves the window (the main header bar). */
  dragRegion?: boolean;
  /** Buttons that always show. */
  children: ReactNode;
}

const TITLES = ".headerbar-title, .pane-title";
const px = (value: string) => parseFloat(value) || 0;

export function HeaderTools({ slot, zoom, reserve, dragRegion = false, children }: HeaderToolsProps) {
  const endRef = useRef<HTMLDivElement>(null);
  const slotEl = useRef<HTMLElement | null>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const moreRef = useRef<HTMLButtonElement>(null);
  const zoomRef = useRef<HTMLDivElement>(null);
  const fixedRef = useRef<HTMLDivElement>(null);
  const [fit, setFit] = useState<HeaderFit>({ fold: false, zoom: true });
  const [open, setOpen] = useState(false);
  const shownOpen = fit.fold && open;

  const measure = useCallback(() => {
    const end = endRef.current;
    const header = end?.parentElement;
    if (!end || !header || header.clientWidth === 0) return;
    const style = getComputedStyle(header);
    const gap = px(style.columnGap);
    let room = header.clientWidth - px(style.paddingLeft) - px(style.paddingRight);
    room -= gap * (header.children.length - 1);
    for (const child of header.children) {
      if (child === end) continue;
      if (child.matches(TITLES)) {
        const text = child.matches(".pane-title") ? child : (child.firstElementChild ?? child);
        room -= Math.min(reserve, text.scrollWidth);
      } else {
        room -= itemsWidth(child);
      }
    }
    room -= fixedRef.current?.offsetWidth ?? 0;
    const next = fitHeader({
      room,
      toolbar: slotEl.current?.offsetWidth ?? 0,
      zoom: zoomRef.current?.offsetWidth ?? 0,
      more: slot ? (moreRef.current?.offsetWidth ?? 0) : 0,
      gap: px(getComputedStyle(end).columnGap),
    });
    setFit((old) => (old.fold === next.fold && old.zoom === next.zoom ? old : next));
  }, [reserve, slot]);

  // The slot goes in before the first measure.
  useLayoutEffect(() => {
    const panel = panelRef.current;
    if (!slot || !panel) return;
    panel.appendChild(slot);
    slotEl.current = slot;
    return () => {
      slot.remove();
      slotEl.current = null;
    };
  }, [slot]);

  // Every render may change a width (a new title, other buttons); the observer
  // catches window resizes and the viewer's own changes to its toolbar.
  useLayoutEffect(measure);
  useEffect(() => {
    const end = endRef.current;
    const header = end?.parentElement;
    if (!end || !header || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(header);
    if (slotEl.current) observer.observe(slotEl.current);
    return () => observer.disconnect();
  }, [measure]);

  useEffect(() => {
    if (!shownOpen) return;
    const onPress = (event: PointerEvent) => {
      if (!endRef.current?.querySelector(".header-more")?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      setOpen(false);
      moreRef.current?.focus();
    };
    document.addEventListener("pointerdown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [shownOpen]);

  const moreClass = ["header-more", fit.fold ? "folded" : "", shownOpen ? "open" : ""].filter(Boolean).join(" ");
  return (
    <div className="headerbar-end" data-drag-region={dragRegion || undefined} ref={endRef}>
      {slot && (
        <div className={moreClass}>
          <IconButton
            ref={moreRef}
            className={fit.fold ? "header-more-button" : "header-more-button offstage"}
            label="More Tools"
            icon={Ellipsis}
            aria-expanded={shownOpen}
            aria-hidden={fit.fold ? undefined : true}
            tabIndex={fit.fold ? undefined : -1}
            onClick={() => setOpen((o) => !o)}
          />
          {/* A press inside the panel must not move the window. */}
          <div
            ref={panelRef}
            className="header-more-panel"
            role={fit.fold ? "group" : undefined}
            aria-label={fit.fold ? "More Tools" : undefined}
            onMouseDown={(event) => event.stopPropagation()}
          />
        </div>
      )}
      {zoom && (
        <div
          className={fit.zoom ? "header-zoom" : "header-zoom offstage"}
          ref={zoomRef}
          aria-hidden={fit.zoom ? undefined : true}
        >
          {zoom}
        </div>
      )}
      <div className="header-fixed" ref={fixedRef}>
        {children}
      </div>
    </div>
  );
}
