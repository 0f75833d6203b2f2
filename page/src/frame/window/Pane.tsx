// One document with the viewer that claims it, in a page that scrolls and zooms.
import { useEffect, useRef, useState } from "react";
import { PictureInPicture2 } from "lucide-react";
import { ErrorBoundary } from "../../reports";
import { ActiveContext, ToolbarSlotContext, ViewerContext, ViewerMessage } from "../../viewers/host";
import { viewerFor } from "../../viewers/registry";
import type { DocumentInfo } from "../../viewers/types";
import { Icon, IconButton } from "../../ground/kit";
import { DropZone } from "./DropZone";
import { HeaderTools } from "./HeaderTools";
import { shownName } from "./fileName";
import { nextKept, noneKept } from "./keptDocuments";
import { UnsupportedPage } from "./UnsupportedPage";
import { useChangeWatch } from "./useChangeWatch";
import { useKeptInert } from "./useKeptInert";
import { useToolbarSlot } from "./useToolbarSlot";
import { useScrollMemory } from "./useScrollMemory";
import { ZoomButtons } from "./ZoomButtons";
import "./pane.css";

interface PaneProps {
  doc: DocumentInfo | null;
  /** Every open document: a kept viewer whose document closed is dropped. */
  documents: readonly DocumentInfo[];
  zoom: number;
  onZoom: (zoom: number) => void;
  active: boolean;
  split: boolean;
  headerToolbar: HTMLElement | null;
  drag: readonly string[] | null;
  onActivate: () => void;
  onClose: () => void;
  /** Split only: moves the pane's document into a window of its own. */
  onPopOut?: (path: string) => void;
  onPick: () => void;
  onDefaults: () => void;
  onOpenPath: (path: string) => void;
  onChanged: (doc: DocumentInfo) => void;
  onError: (text: string) => void;
}

const VIEWER_FAILED = "Something went wrong while showing this document. ";

export function Pane(props: PaneProps) {
  const { doc, zoom, onZoom, active, split, headerToolbar, drag } = props;
  const viewer = doc ? viewerFor(doc) : undefined;
  const full = viewer?.layout === "full";
  const paneRef = useRef<HTMLDivElement>(null);
  const pageRef = useRef<HTMLDivElement>(null);
  const innerRef = useRef<HTMLDivElement>(null);
  const ownToolbar = useToolbarSlot();
  const latest = useRef(props);
  latest.current = props;
  // Recently shown documents stay mounted, hidden, so switching back is instant.
  const kept = useRef(noneKept);
  kept.current = nextKept(kept.current, doc, props.documents);

  useChangeWatch(doc, { onChanged: props.onChanged, onError: props.onError });
  useScrollMemory(pageRef, innerRef, doc?.path ?? null, doc !== null && !full);

  // An embedded frame that takes the focus leaves the window blurred.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onBlur = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        const { active, onActivate } = latest.current;
        if (!active && paneRef.current?.contains(document.activeElement)) onActivate();
      }, 0);
    };
    window.addEventListener("blur", onBlur);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("blur", onBlur);
    };
  }, []);

  const activate = () => {
    if (!active) props.onActivate();
  };

  const pageClass = ["page", full ? "full" : "", drag && (doc || split) ? "drop-active" : ""].filter(Boolean).join(" ");

  // Sound and pictures stop with the document that went out of sight.
  const shownPath = doc?.path ?? null;
  useEffect(() => {
    const page = pageRef.current;
    if (!page) return;
    for (const media of page.querySelectorAll<HTMLMediaElement>(".kept-hidden audio, .kept-hidden video"))
      if (!media.paused) media.pause();
  }, [shownPath]);

  const slots = kept.current.slots;
  useKeptInert(pageRef, slots);

  const slot = split ? ownToolbar : headerToolbar;
  let body;
  if (doc) {
    body = slots.map((shownDoc) => {
      const shown = shownDoc.path === doc.path;
      const v = shown ? viewer : viewerFor(shownDoc);
      const place = v?.layout === "full" ? "page-full" : v?.width === "wide" ? "page-inner wide" : "page-inner";
      return (
        <div
          key={shownDoc.path}
          ref={shown && v?.layout !== "full" ? innerRef : undefined}
          className={shown ? `${place} doc-shown` : `${place} kept-hidden`}
          // No zoom at all at 1: a zoomed box makes WebKit lay out large texts far slower.
          style={v && v.layout !== "full" && zoom !== 1 ? { zoom } : undefined}
        >
          <ViewerContext.Provider value={{ doc: shownDoc, viewer: v?.id ?? null }}>
            <ActiveContext.Provider value={shown && active}>
              <ToolbarSlotContext.Provider value={shown ? slot : null}>
                <ErrorBoundary
                  resetKey={`${shownDoc.path}:${shownDoc.modified}`}
                  path={shownDoc.path}
                  fallback={(error) => <ViewerMessage message={VIEWER_FAILED + error.message} />}
                >
                  {v ? (
                    <v.Component doc={shownDoc} zoom={zoom} onOpenPath={props.onOpenPath} />
                  ) : (
                    <UnsupportedPage doc={shownDoc} onError={props.onError} />
                  )}
                </ErrorBoundary>
              </ToolbarSlotContext.Provider>
            </ActiveContext.Provider>
          </ViewerContext.Provider>
        </div>
      );
    });
  } else if (!split) {
    body = <DropZone drag={drag} onPick={props.onPick} onDefaults={props.onDefaults} />;
  } else {
    body = (
      <div className="status-page">
        <Icon name="document" size={64} className="status-icon" />
        <h2>Open a document</h2>
        <p>Pick a document from the sidebar, or open one from your computer.</p>
        <button type="button" className="suggested pill" onClick={props.onPick}>
          Open
        </button>
      </div>
    );
  }

  return (
    <div
      ref={paneRef}
      className={active ? "pane active" : "pane"}
      onPointerDownCapture={activate}
      onFocusCapture={activate}
    >
      {split && (
        <header className="headerbar pane-bar" aria-label="Pane">
          <span className="pane-title" title={doc ? shownName(doc.path) : undefined}>
            {doc ? <bdi>{shownName(doc.name)}</bdi> : "No document"}
          </span>
          <HeaderTools reserve={72} slot={ownToolbar} zoom={viewer && <ZoomButtons zoom={zoom} onZoom={onZoom} />}>
            {doc && props.onPopOut && (
              <IconButton label="Pop Out" icon={PictureInPicture2} onClick={() => props.onPopOut?.(doc.path)} />
            )}
            <IconButton label="Close Pane" icon="close" align="end" onClick={props.onClose} />
          </HeaderTools>
        </header>
      )}
      {/* Focusable from code only: menus that close hand the keyboard back to it. */}
      <div ref={pageRef} className={pageClass} tabIndex={-1}>
        <ViewerContext.Provider value={null}>
          <ActiveContext.Provider value={active}>
            <ToolbarSlotContext.Provider value={slot}>{body}</ToolbarSlotContext.Provider>
          </ActiveContext.Provider>
        </ViewerContext.Provider>
      </div>
    </div>
  );
}
