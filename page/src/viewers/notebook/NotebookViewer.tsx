import { useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import {
  ContentsMenu,
  dirname,
  formatCount,
  LoadedView,
  type Outline,
  type OutlineItem,
  useDocumentText,
  useSelectWithin,
  useViewerStats,
  ViewerMessage,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import { useCodeBlockColouring } from "../host/colour";
import { watchFailedPictures } from "../host/markdown/failedPictures";
import { heldSvgPictures, showCheckedSvgPictures } from "../host";
import { followLink } from "../host/markdown/follow";
import { linkAction, linkHref } from "../host/markdown/links";
import { findAnchor, scrollToElement } from "../host/markdown/outline";
import "../host/markdown/markdown.css";
import { renderNotebook, type RenderedNotebook } from "./render";
import "./notebook.css";

/** A Jupyter notebook shown read-only as its cells and stored outputs. */
export default function NotebookViewer({ doc, onOpenPath }: ViewerProps) {
  const loaded = useDocumentText(doc);
  const [outline, setOutline] = useState<Outline<string> | null>(null);
  return (
    <>
      <ViewerToolbar>
        <ContentsMenu outline={outline} />
      </ViewerToolbar>
      <LoadedView loaded={loaded}>
        {(text) => (
          <NotebookPage text={text} path={doc.path} doc={doc} onOpenPath={onOpenPath} onOutline={setOutline} />
        )}
      </LoadedView>
    </>
  );
}

type Rendering = { notebook: RenderedNotebook; key: number } | { error: string };
let renders = 0;

function render(text: string, folder: string): Rendering {
  try {
    return { notebook: renderNotebook(text, folder), key: ++renders };
  } catch (error) {
    return { error: `This notebook could not be read. ${error instanceof Error ? error.message : String(error)}` };
  }
}

interface PageProps extends Pick<ViewerProps, "doc" | "onOpenPath"> {
  text: string;
  path: string;
  onOutline: (outline: Outline<string> | null) => void;
}

export function NotebookPage({ text, path, doc, onOpenPath, onOutline }: PageProps) {
  const folder = dirname(path);
  const rendered = useMemo(() => render(text, folder), [text, folder]);
  const block = useRef<HTMLDivElement>(null);
  useSelectWithin(block);
  const key = "notebook" in rendered ? String(rendered.key) : "";
  const notebook = "notebook" in rendered ? rendered.notebook : undefined;
  useViewerStats(doc, [notebook && formatCount(notebook.cells, "cell"), notebook?.kernel]);

  useLayoutEffect(() => {
    const root = block.current;
    if (!root || !notebook) return;
    root.replaceChildren(document.importNode(notebook.tree, true));
    const pictures = watchFailedPictures(root);
    const stopSvg = showCheckedSvgPictures(heldSvgPictures(root));
    onOutline(notebookOutline(root));
    return () => {
      pictures.stop();
      stopSvg();
      onOutline(null);
    };
  }, [notebook, onOutline]);
  useCodeBlockColouring(block, key);

  const onLink = (event: MouseEvent) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    const root = block.current;
    if (!root) return;
    const href = linkHref(event.target, root);
    if (href === undefined) return;
    event.preventDefault();
    if (event.type === "auxclick") return;
    followLink(linkAction(href, folder), root, onOpenPath);
  };

  if ("error" in rendered) return <ViewerMessage message={rendered.error} />;
  return <div ref={block} className="notebook" onClick={onLink} onAuxClick={onLink} />;
}

/** The headings of the Markdown cells, levels 1 to 3, relative to the highest. */
export function notebookOutline(root: HTMLElement): Outline<string> | null {
  const elements = [...root.querySelectorAll<HTMLElement>(".notebook-markdown :is(h1, h2, h3)[id]")];
  if (elements.length === 0) return null;
  const levels = elements.map((el) => Number(el.localName[1]));
  const top = Math.min(...levels);
  const items: OutlineItem<string>[] = elements.map((el, i) => ({
    title: (el.textContent ?? "").trim(),
    depth: levels[i] - top,
    target: el.id,
  }));
  const go = (item: OutlineItem<string>) => {
    const anchor = item.target ? findAnchor(root, item.target) : null;
    if (anchor) scrollToElement(anchor);
  };
  return { items, go };
}
