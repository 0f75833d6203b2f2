import { ChevronDown, ChevronUp } from "lucide-react";
import { useCallback, useContext, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { ContentsMenu, opener, useSelectWithin, ViewerContext, ViewerToolbar } from "../host";
import { IconButton } from "../../ground/kit";
import { destinationOffset, resolveDestination } from "./destination";
import {
  computeLayout,
  measure,
  pageAt,
  pageOffset,
  placeOffset,
  sameWindow,
  type PageWindow,
  type Place,
} from "./layout";
import { linkRoute, type PdfLink } from "./links";
import { PdfPage } from "./PdfPage";
import type { OpenedPdf } from "./useOpenPdf";
import { usePdfOutline } from "./usePdfOutline";

interface PdfPagesProps {
  opened: OpenedPdf;
  zoom: number;
  place: Place;
  onPlace: (place: Place) => void;
}

const SAVE_MS = 250;

/** The desk: every page in one scrolling stack, with the toolbar's page controls. */
export function PdfPages({ opened, zoom, place, onPlace }: PdfPagesProps) {
  const { engine, pdf, sizes, queue } = opened;
  const name = useContext(ViewerContext)?.doc.name;
  const count = sizes.length;
  const desk = useRef<HTMLDivElement>(null);
  useSelectWithin(desk);
  const [deskWidth, setDeskWidth] = useState(0);
  // Pages wait for the desk's width, so none is drawn at a scale about to change.
  const [measured, setMeasured] = useState(false);
  const layout = useMemo(() => computeLayout(sizes, deskWidth, zoom), [sizes, deskWidth, zoom]);
  const [win, setWin] = useState<PageWindow>({ first: 0, last: 0, keepFirst: 0, keepLast: 0 });
  const [current, setCurrent] = useState(0);
  const latest = useRef(place);
  const saveTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const savePlace = useRef(onPlace);
  savePlace.current = onPlace;

  const remeasure = useCallback(() => {
    const el = desk.current;
    if (!el) return;
    const m = measure(layout, el.scrollTop, el.clientHeight, el.scrollHeight);
    latest.current = m.place;
    queue.focus(pageAt(layout.tops, el.scrollTop), pageAt(layout.tops, el.scrollTop + el.clientHeight));
    setCurrent(m.current);
    setWin((old) => (sameWindow(old, m.window) ? old : m.window));
  }, [layout, queue]);

  useLayoutEffect(() => {
    const el = desk.current;
    if (!el) return;
    setDeskWidth(el.clientWidth);
    setMeasured(true);
    const observer = new ResizeObserver(() => setDeskWidth(el.clientWidth));
    observer.observe(el);
    el.focus({ preventScroll: true });
    const stopSelecting = () =>
      el.querySelectorAll(".pdf-text.selecting").forEach((layer) => layer.classList.remove("selecting"));
    window.addEventListener("pointerup", stopSelecting);
    return () => {
      observer.disconnect();
      window.removeEventListener("pointerup", stopSelecting);
      clearTimeout(saveTimer.current);
      savePlace.current(latest.current);
    };
  }, []);

  // First show, zoom or width: back to the remembered spot.
  useLayoutEffect(() => {
    const el = desk.current;
    if (!el) return;
    el.scrollTop = placeOffset(layout, latest.current);
    el.scrollLeft = (el.scrollWidth - el.clientWidth) / 2;
    remeasure();
  }, [layout, remeasure]);

  const onScroll = () => {
    remeasure();
    clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(() => savePlace.current(latest.current), SAVE_MS);
  };

  // Measured at once, not on the scroll event: a layout change landing
  // before it (the real page sizes) must keep the new place, not the old.
  const go = useCallback(
    (index: number, frac = 0) => {
      const el = desk.current;
      if (!el) return;
      el.scrollTop = pageOffset(layout, index, frac);
      remeasure();
    },
    [layout, remeasure],
  );

  const follow = useCallback(
    (dest: unknown) => {
      resolveDestination(pdf, dest)
        .then(async (resolved) => {
          if (!resolved) return;
          const viewport = (await pdf.getPage(resolved.page + 1)).getViewport({ scale: 1 });
          const frac = destinationOffset(
            resolved.explicit,
            viewport.height,
            (y) => viewport.convertToViewportPoint(0, y)[1],
          );
          go(resolved.page, frac);
        })
        .catch((error) => console.error("PDF link:", error));
    },
    [pdf, go],
  );

  const onLink = useCallback(
    (link: PdfLink) => {
      const route = linkRoute(link);
      if (!route) return;
      if (route.kind === "open") opener.openUrl(route.url).catch((error) => console.error("PDF link:", error));
      else if (route.kind === "dest") follow(route.dest);
      else {
        const here = latest.current.page;
        const to = { first: 0, last: count - 1, next: here + 1, prev: here - 1 }[route.to];
        go(to);
      }
    },
    [follow, go, count],
  );

  const outline = usePdfOutline(pdf, current, follow, queue.firstDone);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.metaKey || event.ctrlKey || event.altKey) return;
    const to: Record<string, number> = {
      ArrowLeft: current - 1,
      PageUp: current - 1,
      ArrowRight: current + 1,
      PageDown: current + 1,
      Home: 0,
      End: count - 1,
    };
    if (!Object.hasOwn(to, event.key)) return;
    event.preventDefault();
    go(to[event.key]);
  };

  const pages = [];
  for (let i = win.keepFirst; measured && i <= Math.min(win.keepLast, count - 1); i++) {
    pages.push(
      <PdfPage
        key={i}
        engine={engine}
        pdf={pdf}
        index={i}
        top={layout.tops[i]}
        width={Math.round(sizes[i].w * layout.scale)}
        height={layout.heights[i]}
        scale={layout.scale}
        draw={i >= win.first && i <= win.last}
        queue={queue}
        onLink={onLink}
      />,
    );
  }

  return (
    <>
      <ViewerToolbar>
        {outline && <ContentsMenu outline={outline} />}
        <IconButton label="Previous page" icon={ChevronUp} disabled={current <= 0} onClick={() => go(current - 1)} />
        <span className="pdf-count" aria-live="polite">
          {current + 1} of {count}
        </span>
        <IconButton
          label="Next page"
          icon={ChevronDown}
          disabled={current >= count - 1}
          onClick={() => go(current + 1)}
        />
      </ViewerToolbar>
      <div
        ref={desk}
        className="pdf-desk"
        tabIndex={0}
        role="document"
        aria-label={name ?? "PDF"}
        onScroll={onScroll}
        onKeyDown={onKeyDown}
        onPointerDown={(event) => {
          const layer = (event.target as Element).closest?.(".pdf-text");
          layer?.classList.add("selecting");
        }}
      >
        <div className="pdf-sheet" style={{ height: layout.height, minWidth: layout.width }}>
          {pages}
        </div>
      </div>
    </>
  );
}
