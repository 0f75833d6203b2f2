import { useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { dirname, type DocumentInfo, LoadingMessage, type Outline, type OutlineItem, ViewerMessage } from "../host";
import { useCodeBlockColouring } from "../host/colour";
import { splitFrontMatter } from "./frontMatter";
import { followLink } from "../host/markdown/follow";
import { linkAction, linkHref } from "../host/markdown/links";
import { currentHeading, findAnchor, headingItems, scrollToElement } from "../host/markdown/outline";
import { parseOffPage, parsesOffPage } from "./offPage";
import { MarkdownRefused, NOT_RENDERED } from "../host/markdown/parse";
import { cleanMarkdown, renderMarkdown } from "../host/markdown/render";
import { useCheckedSvgPictures } from "../host/markdown/svgPictures";
import "../host/markdown/markdown.css";

interface MarkdownPageProps {
  text: string;
  doc: DocumentInfo;
  onOpenPath: (path: string) => void;
  onOutline: (outline: Outline<string> | null) => void;
}

/** The rendered document: its folded front matter, then the cleaned HTML. */
export function MarkdownPage({ text, doc, onOpenPath, onOutline }: MarkdownPageProps) {
  const folder = dirname(doc.path);
  const { front, body } = useMemo(() => splitFrontMatter(text), [text]);
  const rendered = useRenderedMarkdown(body, folder, doc.path);
  const content = useRef<HTMLDivElement>(null);
  const key = "tree" in rendered ? rendered.key : "";

  // The cleaned tree goes in as it is (a copy, so it can go in again).
  useLayoutEffect(() => {
    const root = content.current;
    if (root && "tree" in rendered) root.replaceChildren(document.importNode(rendered.tree, true));
  }, [rendered]);
  useCodeBlockColouring(content, key);
  useHeadingOutline(content, key, onOutline);
  useCheckedSvgPictures(content, key);

  const onLink = (event: MouseEvent) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    const root = content.current;
    if (!root) return;
    const href = linkHref(event.target, root);
    if (href === undefined) return;
    event.preventDefault();
    followLink(linkAction(href, folder), root, onOpenPath);
  };

  if ("refused" in rendered) return <ViewerMessage message={rendered.refused} />;
  if (!("tree" in rendered)) return <LoadingMessage />;
  return (
    <div className="markdown" onClick={onLink} onAuxClick={onLink}>
      {front !== undefined && (
        <details className="front-matter">
          <summary>Front matter</summary>
          <pre>
            <code>{front}</code>
          </pre>
        </details>
      )}
      <div ref={content} className="markdown-body" />
    </div>
  );
}

type Rendered = { tree: DocumentFragment; key: string } | { refused: string } | { loading: true };

const LOADING: Rendered = { loading: true };
let renders = 0;

function rendering(make: () => DocumentFragment): Rendered {
  try {
    return { tree: make(), key: String(++renders) };
  } catch (error) {
    return refusal(error);
  }
}

// Only the viewer's own sentences are shown; anything else goes to the console.
function refusal(error: unknown): Rendered {
  if (error instanceof MarkdownRefused) return { refused: error.message };
  console.error("Could not render the Markdown", error);
  return { refused: NOT_RENDERED };
}

/**
 * The cleaned tree of the body, or the viewer's own sentence for a text it
 * does not render. A long body is parsed in the worker and cleaned on
 * arrival; until then the page shows the document as it was before a
 * change, or the loading message.
 */
function useRenderedMarkdown(body: string, folder: string, path: string): Rendered {
  const offPage = parsesOffPage(body);
  const onPage = useMemo(
    () => (offPage ? undefined : rendering(() => renderMarkdown(body, folder))),
    [offPage, body, folder],
  );
  const [late, setLate] = useState<{ path: string; rendered: Rendered }>();
  useEffect(() => {
    if (!offPage) return;
    let current = true;
    const done = (rendered: Rendered) => {
      if (current) setLate({ path, rendered });
    };
    parseOffPage(body).then(
      (raw) => done(rendering(() => cleanMarkdown(raw, folder))),
      (error: unknown) => done(refusal(error)),
    );
    return () => {
      current = false;
    };
  }, [offPage, body, folder, path]);
  return onPage ?? (late?.path === path ? late.rendered : LOADING);
}

/** Hands the headings to the viewer and keeps the reader's place current. */
function useHeadingOutline(
  content: React.RefObject<HTMLDivElement | null>,
  key: string,
  onOutline: (outline: Outline<string> | null) => void,
): void {
  useEffect(() => {
    const root = content.current;
    if (!root) return;
    const { items, elements } = headingItems(root);
    if (items.length === 0) {
      onOutline(null);
      return;
    }
    const page = root.closest<HTMLElement>(".page");
    const go = (item: OutlineItem<string>) => {
      const anchor = item.target ? findAnchor(root, item.target) : null;
      if (anchor) scrollToElement(anchor);
    };
    let current = -1;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const top = page ? page.getBoundingClientRect().top : 0;
      const next = currentHeading(elements.map((el) => el.getBoundingClientRect().top - top));
      if (next === current) return;
      current = next;
      onOutline({ items, current, go });
    };
    const onScroll = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    page?.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      page?.removeEventListener("scroll", onScroll);
      if (frame) cancelAnimationFrame(frame);
      onOutline(null);
    };
  }, [content, key, onOutline]);
}
