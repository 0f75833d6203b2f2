import { useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { opener } from "../../shell/bridge";
import { useCodeBlockColouring } from "../code/highlight";
import type { Outline, OutlineItem } from "../host";
import { dirname } from "../paths";
import type { DocumentInfo } from "../types";
import { splitFrontMatter } from "./frontMatter";
import { linkAction, linkHref } from "./links";
import { currentHeading, findAnchor, headingItems, scrollToElement } from "./outline";
import { parseOffPage, parsesOffPage } from "./offPage";
import { cleanMarkdown, renderMarkdown } from "./render";
import { useCheckedSvgPictures } from "./svgPictures";
import "./markdown.css";

export interface MarkdownPageProps {
  text: string;
  doc: DocumentInfo;
  onOpenPath: (path: string) => void;
  onOutline: (outline: Outline<string> | null) => void;
}

/** The rendered document: its folded front matter, then the cleaned HTML. */
export function MarkdownPage({ text, doc, onOpenPath, onOutline }: MarkdownPageProps) {
  const folder = dirname(doc.path);
  const { front, body } = useMemo(() => splitFrontMatter(text), [text]);
  const html = useRenderedMarkdown(body, folder, doc.path);
  const content = useRef<HTMLDivElement>(null);

  useCodeBlockColouring(content, html);
  useHeadingOutline(content, html, onOutline);
  useCheckedSvgPictures(content, html);

  const onLink = (event: MouseEvent) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    const root = content.current;
    if (!root) return;
    const href = linkHref(event.target, root);
    if (href === undefined) return;
    event.preventDefault();
    const action = linkAction(href, folder);
    if (action.kind === "scroll") {
      const anchor = findAnchor(root, action.id);
      if (anchor) scrollToElement(anchor);
    }
    else if (action.kind === "open-url") {
      opener.openUrl(action.url).catch((error: unknown) => console.error("Could not open the link", error));
    } else if (action.kind === "open-path") onOpenPath(action.path);
  };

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
      <div ref={content} className="markdown-body" dangerouslySetInnerHTML={{ __html: html }} />
    </div>
  );
}

/**
 * The cleaned HTML of the body. A long body is parsed in the worker and
 * cleaned on arrival; until then the page shows the document as it was
 * before a change, or nothing.
 */
function useRenderedMarkdown(body: string, folder: string, path: string): string {
  const offPage = parsesOffPage(body);
  const onPage = useMemo(() => (offPage ? undefined : renderMarkdown(body, folder)), [offPage, body, folder]);
  const [late, setLate] = useState<{ path: string; html: string }>();
  useEffect(() => {
    if (!offPage) return;
    let current = true;
    parseOffPage(body)
      .then((raw) => {
        if (current) setLate({ path, html: cleanMarkdown(raw, folder) });
      })
      .catch((error: unknown) => console.error("Could not render the Markdown", error));
    return () => {
      current = false;
    };
  }, [offPage, body, folder, path]);
  return onPage ?? (late?.path === path ? late.html : "");
}

/** Hands the headings to the viewer and keeps the reader's place current. */
function useHeadingOutline(
  content: React.RefObject<HTMLDivElement | null>,
  html: string,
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
  }, [content, html, onOutline]);
}
