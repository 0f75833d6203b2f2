import { ChevronLeft, ChevronRight, Columns2 } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { IconButton } from "../../ground/kit";
import {
  type DocumentInfo,
  formatCount,
  LoadedView,
  LoadingMessage,
  useDocumentBytes,
  useIsActive,
  useViewerStats,
  useViewState,
  ViewerMessage,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import type { ComicPages } from "./pages";
import { counterText, position } from "./position";
import "./comic.css";

type Opened = { bytes: ArrayBuffer; pages: ComicPages } | { bytes: ArrayBuffer; error: string };

/** Whether a key press belongs to a field rather than to the page turner. */
function typedInField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || !!target.closest("input, textarea, select, [contenteditable]");
}

export default function ComicViewer({ doc, zoom }: ViewerProps) {
  const loaded = useDocumentBytes(doc);
  return <LoadedView loaded={loaded}>{(bytes) => <ComicBook doc={doc} zoom={zoom} bytes={bytes} />}</LoadedView>;
}

function ComicBook({ doc, zoom, bytes }: { doc: DocumentInfo; zoom: number; bytes: ArrayBuffer }) {
  const [opened, setOpened] = useState<Opened | null>(null);

  useEffect(() => {
    let live = true;
    import("./pages")
      .then(({ openPages }) => openPages(bytes))
      .then(
        (pages) => {
          if (live) setOpened({ bytes, pages });
          else pages.close();
        },
        (error: unknown) => live && setOpened({ bytes, error: error instanceof Error ? error.message : String(error) }),
      );
    return () => {
      live = false;
    };
  }, [bytes]);

  const pages = opened?.bytes === bytes && "pages" in opened ? opened.pages : null;
  useEffect(() => () => pages?.close(), [pages]);

  if (!opened || opened.bytes !== bytes) return <LoadingMessage />;
  if ("error" in opened) return <ViewerMessage message={`Could not open this comic. ${opened.error}`} />;
  if (opened.pages.count === 0) return <ViewerMessage message="There are no pictures in this comic." />;
  return <ComicStage doc={doc} zoom={zoom} pages={opened.pages} />;
}

function ComicStage({ doc, zoom, pages }: { doc: DocumentInfo; zoom: number; pages: ComicPages }) {
  const [page, setPage] = useViewState(doc, "page", 0);
  const [spread, setSpread] = useViewState(doc, "spread", false);
  const [stage, setStage] = useState({ w: 0, h: 0 });
  const [drawn, setDrawn] = useState<ReadonlySet<string>>(new Set());
  const stageRef = useRef<HTMLDivElement>(null);
  const isActive = useIsActive();
  const { count } = pages;
  const last = Math.max(0, count - 1);
  const at = position(count, spread, page);

  useViewerStats(doc, [formatCount(count, "page")]);

  const go = (target: number | null) => {
    if (target !== null) setPage(Math.min(Math.max(target, 0), last));
  };
  // The key handler is registered once and reads the latest place through this.
  const turn = useRef({ next: () => {}, prev: () => {}, first: () => {}, last: () => {} });
  turn.current = { next: () => go(at.next), prev: () => go(at.prev), first: () => go(0), last: () => go(last) };

  useLayoutEffect(() => {
    const view = stageRef.current;
    if (!view) return;
    const measure = () => setStage({ w: view.clientWidth, h: view.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(view);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    stageRef.current?.scrollTo?.(0, 0);
  }, [at.current]);

  // The next pages load while this one is read.
  useEffect(() => {
    if (at.next === null) return;
    for (const i of spread ? [at.next, at.next + 1] : [at.next]) if (i <= last) new Image().src = pages.url(i);
  }, [pages, at.next, spread, last]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isActive() || event.metaKey || event.ctrlKey || event.altKey || typedInField(event.target)) return;
      const action = {
        ArrowRight: "next",
        PageDown: "next",
        ArrowLeft: "prev",
        PageUp: "prev",
        Home: "first",
        End: "last",
        " ": event.shiftKey ? "prev" : "next",
      }[event.key] as keyof typeof turn.current | undefined;
      if (!action) return;
      event.preventDefault();
      turn.current[action]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [isActive]);

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    if (zoom > 1 || (window.getSelection()?.toString() ?? "") !== "") return;
    const box = event.currentTarget.getBoundingClientRect();
    if (event.clientX - box.left < box.width / 3) turn.current.prev();
    else turn.current.next();
  };

  const height = Math.max(0, (stage.h - 32) * zoom);
  const maxWidth = zoom <= 1 ? Math.max(0, (stage.w - 32) / at.shown.length) : undefined;

  return (
    <div className="comic">
      <ViewerToolbar>
        <IconButton label="Previous page" icon={ChevronLeft} disabled={at.atStart} onClick={() => go(at.prev)} />
        <span className="comic-count" aria-live="polite">
          {counterText(at, count)}
        </span>
        <IconButton label="Next page" icon={ChevronRight} disabled={at.atEnd} onClick={() => go(at.next)} />
        <IconButton
          label={spread ? "One page" : "Two pages"}
          icon={Columns2}
          className="comic-spread-toggle"
          aria-pressed={spread}
          onClick={() => setSpread(!spread)}
        />
      </ViewerToolbar>
      <div ref={stageRef} className="comic-stage" onClick={onClick}>
        <div className="comic-spread">
          {stage.h > 0 &&
            at.shown.map((i) => (
              <img
                key={i}
                className="comic-page"
                src={pages.url(i)}
                alt={`Page ${i + 1}`}
                draggable={false}
                // Shown once loaded and decoded as it is painted: the engine does not always
                // repaint a page whose decoding finished after its first paint.
                decoding="sync"
                hidden={!drawn.has(pages.url(i))}
                style={{ height, maxWidth }}
                onLoad={(event) => {
                  const url = event.currentTarget.src;
                  setDrawn((known) => (known.has(url) ? known : new Set(known).add(url)));
                }}
              />
            ))}
        </div>
      </div>
    </div>
  );
}
