import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { ACTIVE_TAGS, cleanNodesInBatches } from "../../html/sanitize";
import { useDocumentBytes } from "../../loaders";
import { dirname } from "../../paths";
import { formatCount } from "../../format";
import { useViewState } from "../../viewState";
import type { ViewerProps } from "../../types";
import { opener } from "../../../ground/bridge";
import { LoadingMessage } from "../messages";
import { nextTurn } from "../nextTurn";
import { heldSvgPictures, showCheckedSvgPictures } from "../svgPictures";
import { ViewerMessage } from "../ViewerMessage";
import { useViewerStats } from "../useViewerStats";
import { useSelectWithin } from "../useSelectWithin";
import { useTextCounts } from "../text/useTextCounts";
import { hoistFontFaces } from "./fonts";
import { pagedLinkAction } from "./links";
import { wordText } from "./wordText";
import baseStyles from "./pages.css?inline";
import "./desk.css";

/** Turns a document's bytes into the nodes of its pages. */
export type PageRender = (bytes: ArrayBuffer) => Promise<Node[]>;

interface PagedDocumentHostProps extends ViewerProps {
  /** Keep it stable (module level): a new one renders the document again. */
  render: PageRender;
  css?: string;
}

const forbiddenTags = [...ACTIVE_TAGS];

type State = { state: "loading" } | { state: "ready"; text: string } | { state: "error"; message: string };

const XLINK = "http://www.w3.org/1999/xlink";

/** The raw href of the link an event landed in, inside the shadow root. */
function linkHrefIn(event: Event, root: ShadowRoot): string | undefined {
  for (const target of event.composedPath()) {
    if (target === root) break;
    if (!(target instanceof Element)) continue;
    const name = target.localName;
    if ((name === "a" || name === "area") && target.hasAttribute("href")) return target.getAttribute("href")!;
    if (name === "a") {
      const href = target.getAttributeNS(XLINK, "href");
      if (href !== null) return href;
    }
  }
  return undefined;
}

/** A word-processor document as pages on a grey desk, isolated in a shadow root. */
export function PagedDocumentHost({ doc, zoom, onOpenPath, render, css = "" }: PagedDocumentHostProps) {
  const loaded = useDocumentBytes(doc);
  const desk = useRef<HTMLDivElement>(null);
  const pages = useRef<HTMLDivElement>(null);
  useSelectWithin(pages);
  const [state, setState] = useState<State>({ state: "loading" });
  const [saved, setSaved] = useViewState(doc, "scroll", 0);
  const offset = useRef(saved);
  const readyRef = useRef(false);
  const folder = dirname(doc.path);

  const counts = useTextCounts(state.state === "ready" ? state.text : undefined);
  useViewerStats(doc, [state.state === "ready" && counts && formatCount(counts.words, "word")]);

  useEffect(() => {
    if (loaded.state === "loading") return;
    if (loaded.state === "error") {
      setState({ state: "error", message: loaded.message });
      return;
    }
    let current = true;
    let fonts: HTMLStyleElement | undefined;
    let stopPictures: (() => void) | undefined;
    render(loaded.value).then(
      async (nodes) => {
        // Cleaning, in batches, and inserting a long document are tasks of their own, so the page answers between them.
        await nextTurn();
        const host = pages.current;
        if (!current || !host) return;
        let hoisted = "";
        const cleaned = await cleanNodesInBatches(nodes, {
          forbidTags: forbiddenTags,
          prepare: (root) => (hoisted = hoistFontFaces(root)),
          pause: nextTurn,
        });
        if (!current) return;
        await nextTurn();
        if (!current) return;
        const shadow = host.shadowRoot ?? host.attachShadow({ mode: "open" });
        const base = document.createElement("style");
        base.textContent = `${baseStyles}\n${css}`;
        shadow.replaceChildren(...cleaned.map((node) => document.adoptNode(node)), base);
        stopPictures = showCheckedSvgPictures(heldSvgPictures(shadow));
        if (hoisted) {
          fonts = document.createElement("style");
          fonts.dataset.wordFonts = "";
          fonts.textContent = hoisted;
          document.head.append(fonts);
        }
        readyRef.current = true;
        setState({ state: "ready", text: wordText(shadow) });
        requestAnimationFrame(() => {
          if (current && desk.current) desk.current.scrollTop = offset.current * zoomRef.current;
        });
      },
      (error: unknown) => {
        if (current) setState({ state: "error", message: `This document could not be shown. ${messageOf(error)}` });
      },
    );
    return () => {
      current = false;
      readyRef.current = false;
      fonts?.remove();
      stopPictures?.();
    };
  }, [loaded, render, css]);

  // Zoom changes keep the same place.
  const zoomRef = useRef(zoom);
  useLayoutEffect(() => {
    zoomRef.current = zoom;
    if (readyRef.current && desk.current) desk.current.scrollTop = offset.current * zoom;
  }, [zoom]);

  // Scroll memory: stored while ready, written shortly after scrolling stops.
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const saveRef = useRef(setSaved);
  saveRef.current = setSaved;
  const onScroll = () => {
    const el = desk.current;
    if (!el || !readyRef.current) return;
    offset.current = el.scrollTop / zoomRef.current;
    clearTimeout(timer.current);
    timer.current = setTimeout(() => saveRef.current(offset.current), 200);
  };
  useEffect(
    () => () => {
      if (timer.current !== undefined) {
        clearTimeout(timer.current);
        saveRef.current(offset.current);
      }
    },
    [],
  );

  // Links, heard on the shadow root before anything outside sees them.
  useEffect(() => {
    const host = pages.current;
    if (!host) return;
    const shadow = host.shadowRoot ?? host.attachShadow({ mode: "open" });
    const onLink = (event: Event) => {
      const mouse = event as MouseEvent;
      if (mouse.type === "auxclick" && mouse.button !== 1) return;
      const href = linkHrefIn(event, shadow);
      if (href === undefined) return;
      event.preventDefault();
      if (mouse.type !== "click" || mouse.button !== 0 || mouse.ctrlKey || mouse.metaKey || mouse.shiftKey) return;
      const action = pagedLinkAction(href, folder);
      if (action.kind === "scroll") shadow.getElementById(action.id)?.scrollIntoView();
      else if (action.kind === "open-url")
        opener.openUrl(action.url).catch((error: unknown) => console.error("Could not open the link", error));
      else if (action.kind === "open-path") onOpenPath(action.path);
    };
    shadow.addEventListener("click", onLink);
    shadow.addEventListener("auxclick", onLink);
    return () => {
      shadow.removeEventListener("click", onLink);
      shadow.removeEventListener("auxclick", onLink);
    };
  }, [folder, onOpenPath]);

  return (
    <div ref={desk} className="word-desk" style={{ "--word-zoom": zoom } as React.CSSProperties} onScroll={onScroll}>
      {state.state === "loading" && <LoadingMessage />}
      {state.state === "error" && <ViewerMessage message={state.message} />}
      <div ref={pages} className="word-pages" hidden={state.state !== "ready"} />
    </div>
  );
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
