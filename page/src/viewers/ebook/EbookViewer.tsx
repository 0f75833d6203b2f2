import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { IconButton } from "../../ground/kit";
import {
  ContentsMenu,
  LoadingMessage,
  opener,
  type Outline,
  useDocumentBytes,
  useIsActive,
  useSelectWithin,
  useViewState,
  ViewerMessage,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import { BookReader, Cancelled, type BookLocation } from "./book";
import { flattenToc, type BookTarget } from "./outline";
import { bookStyles } from "./styles";
import "./ebook.css";

type Keyed = Pick<KeyboardEvent, "key" | "shiftKey" | "metaKey" | "ctrlKey" | "altKey" | "target">;

function typedInto(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== "function") return false;
  return !!el.closest("input, textarea, select, [contenteditable=''], [contenteditable='true']");
}

/** The page turn a key asks for, if any. */
function turnFor(e: Keyed): "left" | "right" | "prev" | "next" | undefined {
  if (e.metaKey || e.ctrlKey || e.altKey || typedInto(e.target)) return undefined;
  if (e.key === "ArrowLeft") return "left";
  if (e.key === "ArrowRight") return "right";
  if (e.key === "PageUp" || (e.key === " " && e.shiftKey)) return "prev";
  if (e.key === "PageDown" || e.key === " ") return "next";
  return undefined;
}

/** An EPUB book read page by page. */
export default function EbookViewer({ doc, zoom }: ViewerProps) {
  const loaded = useDocumentBytes(doc);
  const host = useRef<HTMLDivElement>(null);
  const [reader, setReader] = useState<BookReader>();
  const [location, setLocation] = useState<BookLocation>();
  const [error, setError] = useState<string>();
  const [place, setPlace] = useViewState<string | undefined>(doc, "place", undefined);
  const placeRef = useRef(place);
  const savePlace = useRef(setPlace);
  savePlace.current = setPlace;
  const zoomRef = useRef(zoom);
  zoomRef.current = zoom;
  const isActive = useIsActive();
  // The section shown last: Ctrl+A selects its text, in its frame.
  const section = useRef<Document | null>(null);
  useSelectWithin(section);

  useEffect(() => {
    if (loaded.state !== "ready") return;
    let cancelled = false;
    let opened: BookReader | undefined;
    setReader(undefined);
    setLocation(undefined);
    setError(undefined);
    section.current = null;
    const forward = (sectionDoc: Document) => {
      section.current = sectionDoc;
      // Shortcuts go to the page first; one it takes (Ctrl+A among them) is kept
      // from the paginator too, which would turn to a selection's end.
      sectionDoc.addEventListener(
        "keydown",
        (e) => {
          if (!e.metaKey && !e.ctrlKey) return;
          const copy = new KeyboardEvent(e.type, {
            key: e.key,
            code: e.code,
            ctrlKey: e.ctrlKey,
            metaKey: e.metaKey,
            shiftKey: e.shiftKey,
            altKey: e.altKey,
            repeat: e.repeat,
            bubbles: true,
            cancelable: true,
          });
          if (window.dispatchEvent(copy)) return;
          e.preventDefault();
          e.stopPropagation();
        },
        true,
      );
      sectionDoc.addEventListener("keydown", (e) => {
        const turn = turnFor(e);
        if (turn && opened) {
          e.preventDefault();
          void opened[turn]();
        }
      });
      sectionDoc.addEventListener("mousedown", () => {
        document.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
      });
    };
    BookReader.open(
      new Uint8Array(loaded.value),
      {
        onRelocate: (at) => {
          if (cancelled) return;
          setLocation(at);
          placeRef.current = at.cfi;
          savePlace.current(at.cfi);
        },
        onExternalLink: (url) => {
          opener.openUrl(url).catch((e: unknown) => console.error("Could not open the link", e));
        },
        onDocLoad: forward,
      },
      () => cancelled,
    ).then(
      (made) => {
        if (cancelled) {
          made.destroy();
          return;
        }
        opened = made;
        const el = made.renderer;
        el.setAttribute("max-column-count", "1");
        el.setAttribute("margin", "40px");
        el.setAttribute("gap", "6%");
        el.setAttribute("max-inline-size", `${Math.round(660 * zoomRef.current)}px`);
        el.setAttribute("animated", "");
        host.current?.append(el);
        made.setStyles(bookStyles(zoomRef.current));
        setReader(made);
        void made.start(placeRef.current);
      },
      (e: unknown) => {
        if (cancelled || e instanceof Cancelled) return;
        setError(`Could not open this book. ${e instanceof Error ? e.message : String(e)}`);
      },
    );
    return () => {
      cancelled = true;
      opened?.destroy();
    };
  }, [loaded]);

  // Zoom, theme and the system's colour preference restyle the sections.
  const located = location !== undefined;
  useEffect(() => {
    if (!reader) return;
    const apply = () => {
      reader.renderer.setAttribute("max-inline-size", `${Math.round(660 * zoom)}px`);
      reader.setStyles(bookStyles(zoom));
    };
    apply();
    const observer = new MutationObserver(apply);
    observer.observe(document.documentElement, { attributes: true });
    const media = window.matchMedia?.("(prefers-color-scheme: dark)");
    media?.addEventListener?.("change", apply);
    return () => {
      observer.disconnect();
      media?.removeEventListener?.("change", apply);
    };
  }, [reader, zoom, located]);

  // Keys in the page, while this pane has the keyboard.
  useEffect(() => {
    if (!reader) return;
    const onKey = (e: KeyboardEvent) => {
      if (!isActive() || e.defaultPrevented) return;
      const turn = turnFor(e);
      if (!turn) return;
      e.preventDefault();
      void reader[turn]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [reader, isActive]);

  const outline = useMemo<Outline<BookTarget> | null>(() => {
    if (!reader) return null;
    const items = flattenToc(reader.toc);
    if (items.length === 0) return null;
    const current = items.findIndex((item) => item.target?.id !== undefined && item.target.id === location?.tocId);
    return {
      items,
      current: current >= 0 ? current : undefined,
      go: (item) => {
        if (item.target) reader.goTo(item.target.href).catch((e: unknown) => console.warn("Could not go there", e));
      },
    };
  }, [reader, location?.tocId]);

  if (loaded.state === "error") return <ViewerMessage message={loaded.message} />;
  if (error) return <ViewerMessage message={error} />;
  return (
    <div className="ebook">
      <ViewerToolbar>
        <IconButton
          label="Previous page"
          icon={ChevronLeft}
          disabled={!location || location.atStart}
          onClick={() => void reader?.prev()}
        />
        <ContentsMenu outline={outline} />
        <IconButton
          label="Next page"
          icon={ChevronRight}
          disabled={!location || location.atEnd}
          onClick={() => void reader?.next()}
        />
      </ViewerToolbar>
      <div ref={host} className="ebook-host">
        {!location && <LoadingMessage />}
      </div>
      <div className="ebook-status">
        <span className="ebook-chapter">{location?.chapter ?? ""}</span>
        <span>{location ? `${Math.round(location.fraction * 100)}%` : ""}</span>
      </div>
    </div>
  );
}
