import { ChevronLeft, ChevronRight, StickyNote } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { IconButton } from "../../ground/kit";
import {
  ContentsMenu,
  formatCount,
  LoadingMessage,
  opener,
  safeLinkHref,
  useDocumentBytes,
  useIsActive,
  useSelectWithin,
  useViewerStats,
  useViewState,
  ViewerMessage,
  ViewerToolbar,
  type DocumentInfo,
  type Outline,
  type ViewerProps,
  heldSvgPictures,
  showCheckedSvgPictures,
} from "../host";
import type { SlideDeck } from "./deck";
import { buildDeckView, slideLabel, type DeckView } from "./deckView";
import { counterText, JumpGuard, keyTarget, nearestFrame, slideKeyAction, slideScale } from "./navigation";
import { useSlideDeck } from "./useSlideDeck";
import "./slides.css";

/** A presentation as a column of slides with their notes. */
export default function SlidesViewer({ doc, zoom }: ViewerProps) {
  const bytes = useDocumentBytes(doc);
  const loaded = useSlideDeck(bytes, doc.ext);
  const deck = loaded.state === "ready" ? loaded.deck : null;
  useViewerStats(doc, [deck && formatCount(deck.slides.length, "slide")]);
  if (bytes.state === "error") return <ViewerMessage message={bytes.message} />;
  if (loaded.state === "error")
    return <ViewerMessage message={`This presentation could not be shown. ${loaded.message}`} />;
  return <SlidesView doc={doc} deck={deck} zoom={zoom} />;
}

const XLINK = "http://www.w3.org/1999/xlink";

function linkOf(event: Event): Element | null {
  for (const node of event.composedPath()) {
    if (!(node instanceof Element)) continue;
    if (node.localName !== "a" && node.localName !== "area") continue;
    if (node.hasAttribute("href") || node.hasAttributeNS(XLINK, "href")) return node;
  }
  return null;
}

function SlidesView({ doc, deck, zoom }: { doc: DocumentInfo; deck: SlideDeck | null; zoom: number }) {
  const [stored, setCurrent] = useViewState(doc, "slide", 0);
  const [notesOn, setNotesOn] = useViewState(doc, "notes", false);
  const count = deck?.slides.length;
  const current = count ? Math.min(Math.max(stored, 0), count - 1) : 0;
  const view = useRef<HTMLDivElement>(null);
  const host = useRef<HTMLDivElement>(null);
  const built = useRef<DeckView>({ frames: [], notes: [] });
  const currentRef = useRef(current);
  currentRef.current = current;
  const guard = useMemo(() => new JumpGuard(), []);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const scale = slideScale(deck?.width, deck?.height, size.w, size.h, zoom);
  const isActive = useIsActive();
  // Ctrl+A selects the current slide's text.
  const currentFrame = useCallback(() => built.current.frames[currentRef.current] ?? null, []);
  useSelectWithin(currentFrame);

  useLayoutEffect(() => {
    const el = view.current;
    if (!el) return;
    const measure = () => setSize({ w: el.clientWidth, h: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    // A window resize is measured too, after its layout: observer notes can come late on a busy machine.
    let frame = 0;
    const later = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(measure);
    };
    window.addEventListener("resize", later);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
      window.removeEventListener("resize", later);
    };
  }, []);

  useEffect(() => () => guard.clear(), [guard]);

  // The scrollTop that puts a frame's centre in the middle of the view.
  const centredTop = useCallback((index: number): number | null => {
    const el = view.current;
    const frame = built.current.frames[index];
    if (!el || !frame) return null;
    const v = el.getBoundingClientRect();
    const f = frame.getBoundingClientRect();
    const top = el.scrollTop + (f.top - v.top) + f.height / 2 - el.clientHeight / 2;
    return Math.min(Math.max(top, 0), Math.max(0, el.scrollHeight - el.clientHeight));
  }, []);

  const centre = useCallback(
    (index: number) => {
      const top = centredTop(index);
      if (top === null || !view.current) return;
      guard.clear();
      view.current.scrollTop = top;
    },
    [centredTop, guard],
  );

  const goTo = useCallback(
    (index: number) => {
      const n = built.current.frames.length;
      if (n === 0) return;
      const to = Math.min(Math.max(index, 0), n - 1);
      currentRef.current = to;
      setCurrent(to);
      const top = centredTop(to);
      const el = view.current;
      if (top === null || !el) return;
      // A smooth scroll that has not arrived in time (a busy machine) is finished at once.
      guard.begin(top, el.scrollTop, () => centre(currentRef.current));
      if (guard.pending) el.scrollTo({ top, behavior: "smooth" });
    },
    [centredTop, centre, guard, setCurrent],
  );

  // A deck in: build the shadow root, then centre the current slide.
  useLayoutEffect(() => {
    const el = host.current;
    if (!el) return;
    const root = el.shadowRoot ?? el.attachShadow({ mode: "open" });
    if (!deck) {
      root.replaceChildren();
      built.current = { frames: [], notes: [] };
      return;
    }
    built.current = buildDeckView(root, deck);
    const stopPictures = showCheckedSvgPictures(heldSvgPictures(root));
    const frame = requestAnimationFrame(() => centre(currentRef.current));
    return () => {
      cancelAnimationFrame(frame);
      stopPictures();
    };
  }, [deck, centre]);

  // A new scale or view size: keep the current slide in the middle, before a scroll event can move it.
  useLayoutEffect(() => {
    centre(currentRef.current);
  }, [scale, size.w, size.h, centre]);

  useLayoutEffect(() => {
    const { frames } = built.current;
    frames.forEach((frame, i) => {
      if (frames.length > 1 && i === current) frame.setAttribute("aria-current", "true");
      else frame.removeAttribute("aria-current");
    });
  }, [current, deck]);

  useLayoutEffect(() => {
    for (const wrap of built.current.notes) wrap.hidden = !notesOn;
  }, [notesOn, deck]);

  const onScroll = () => {
    const el = view.current;
    if (!el || guard.holds(el.scrollTop)) return;
    const { frames } = built.current;
    if (frames.length === 0) return;
    const v = el.getBoundingClientRect();
    const centres = frames.map((f) => {
      const r = f.getBoundingClientRect();
      return r.top - v.top + r.height / 2;
    });
    const nearest = nearestFrame(centres, el.clientHeight / 2);
    if (nearest >= 0 && nearest !== currentRef.current) {
      currentRef.current = nearest;
      setCurrent(nearest);
    }
  };

  // Keys while this pane has the keyboard.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isActive()) return;
      const action = slideKeyAction(event, event.composedPath()[0] ?? event.target);
      if (!action) return;
      event.preventDefault();
      const to = keyTarget(action, currentRef.current, built.current.frames.length);
      if (to !== null) goTo(to);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [isActive, goTo]);

  // Links in slides open outside on a plain click only; nothing navigates the page.
  useEffect(() => {
    const root = host.current?.shadowRoot;
    if (!root) return;
    const onClick = (event: Event) => {
      const link = linkOf(event);
      if (!link) return;
      event.preventDefault();
      event.stopPropagation();
      const mouse = event as MouseEvent;
      if (event.type !== "click" || mouse.button !== 0) return;
      if (mouse.metaKey || mouse.ctrlKey || mouse.altKey || mouse.shiftKey) return;
      const url = safeLinkHref(link.getAttribute("href") ?? link.getAttributeNS(XLINK, "href"));
      if (url) opener.openUrl(url).catch((error: unknown) => console.error("Could not open the link", error));
    };
    root.addEventListener("click", onClick);
    root.addEventListener("auxclick", onClick);
    return () => {
      root.removeEventListener("click", onClick);
      root.removeEventListener("auxclick", onClick);
    };
  }, [deck]);

  const outline = useMemo<Outline<number> | null>(
    () =>
      deck
        ? {
            items: deck.slides.map((s, i) => ({ title: slideLabel(s.title, i), depth: 0, page: i, target: i })),
            current,
            go: (item) => goTo(item.target ?? 0),
          }
        : null,
    [deck, current, goTo],
  );

  const hasNotes = !!deck?.slides.some((s) => s.notes);
  const ready = !!deck;
  const style = {
    "--slides-scale": String(scale),
    "--slides-w": `${((deck?.width ?? 720) * 4) / 3}px`,
    "--slides-h": `${((deck?.height ?? 540) * 4) / 3}px`,
  } as CSSProperties;

  return (
    <div className="slides-viewer">
      <ViewerToolbar>
        <ContentsMenu outline={outline} />
        <IconButton
          label="Previous slide"
          icon={ChevronLeft}
          disabled={!ready || current <= 0}
          onClick={() => goTo(currentRef.current - 1)}
        />
        <span className="slides-count" aria-live="polite">
          {counterText(current, count)}
        </span>
        <IconButton
          label="Next slide"
          icon={ChevronRight}
          disabled={!ready || current >= (count ?? 0) - 1}
          onClick={() => goTo(currentRef.current + 1)}
        />
        <IconButton
          className="slides-notes-toggle"
          label={notesOn ? "Hide speaker notes" : "Show speaker notes"}
          icon={StickyNote}
          aria-pressed={notesOn}
          disabled={!hasNotes}
          onClick={() => setNotesOn(!notesOn)}
        />
      </ViewerToolbar>
      <div
        ref={view}
        className="slides-view"
        style={style}
        onScroll={onScroll}
        onWheel={() => guard.clear()}
        onPointerDown={() => guard.clear()}
        onTouchStart={() => guard.clear()}
      >
        {!deck && <LoadingMessage />}
        {deck && deck.slides.length === 0 && <p className="slides-empty">This presentation has no slides.</p>}
        <div ref={host} className="slides-host" />
      </div>
    </div>
  );
}
