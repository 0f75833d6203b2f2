import { useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent, type RefObject } from "react";
import {
  dirname,
  type DocumentInfo,
  LoadingMessage,
  type Outline,
  type OutlineItem,
  useSelectWithin,
  ViewerMessage,
} from "../host";
import { NearViewColouring, useColourScheme } from "../host/colour";
import { splitFrontMatter } from "./frontMatter";
import { followLink } from "../host/markdown/follow";
import { linkAction, linkHref } from "../host/markdown/links";
import { currentHeading, findAnchor, headingItems, scrollToElement } from "../host/markdown/outline";
import { parseOffPage, parsesOffPage } from "./offPage";
import { MarkdownRefused, NOT_RENDERED, openingBounded } from "../host/markdown/parse";
import { insertParts, type Insertion } from "./parts";
import { cleanMarkdown, renderMarkdown } from "../host/markdown/render";
import { watchFailedPictures } from "../host/markdown/failedPictures";
import { heldSvgPictures, showCheckedSvgPictures } from "../host";
import "../host/markdown/markdown.css";

interface MarkdownPageProps {
  text: string;
  doc: DocumentInfo;
  onOpenPath: (path: string) => void;
  onOutline: (outline: Outline<string> | null) => void;
}

/** Hears the nodes of each part as it goes into the rendered block. */
type PartListeners = Set<(nodes: readonly Node[]) => void>;

/** The rendered document: its folded front matter, then the cleaned HTML. */
export function MarkdownPage({ text, doc, onOpenPath, onOutline }: MarkdownPageProps) {
  const path = doc.path;
  const folder = dirname(path);
  const { front, body } = useMemo(() => splitFrontMatter(text), [text]);
  const rendered = useRenderedMarkdown(body, folder, path);
  const content = useRef<HTMLDivElement>(null);
  const page = useRef<HTMLDivElement>(null);
  useSelectWithin(page);
  const key = "key" in rendered ? rendered.key : "";
  const listeners = useRef<PartListeners>(new Set());
  const insertion = useRef<Insertion>(undefined);
  // The parts of which document are in: how many, and the first one's HTML.
  const progress = useRef<{ key: string; path: string; first: string; count: number }>(undefined);
  // "<key> first" once the first part is in, "<key> whole" once all are.
  const [stage, setStage] = useState("");
  const [failed, setFailed] = useState<{ key: string; refused: string }>();

  // The cleaned tree goes in as it is (a copy, so it can go in again); a
  // long document's parts are cleaned and go in one after another, those
  // after its opening once the whole is parsed.
  useLayoutEffect(() => {
    const root = content.current;
    if (!root || !("key" in rendered)) return;
    if ("tree" in rendered) {
      progress.current = undefined;
      root.replaceChildren(document.importNode(rendered.tree, true));
      setStage(`${rendered.key} whole`);
      return;
    }
    const { key, parts, complete } = rendered;
    let shown = progress.current;
    // A document shown again after a change goes in whole, so the reader keeps the place.
    const again = shown !== undefined && shown.key !== key && shown.path === path;
    if (shown?.key !== key || shown.first !== parts[0]) {
      shown = { key, path, first: parts[0], count: 0 };
      progress.current = shown;
      root.replaceChildren();
      setStage(`${key} first`);
    }
    const into = shown;
    const run = insertParts(
      root,
      parts,
      (html) => cleanMarkdown(html, folder),
      {
        part: (nodes) => {
          into.count++;
          for (const listener of listeners.current) listener(nodes);
        },
        done: () => {
          if (complete) setStage(`${key} whole`);
        },
        failed: (error) => {
          const refused = refusal(error);
          setFailed({ key, refused: "refused" in refused ? refused.refused : NOT_RENDERED });
        },
      },
      into.count,
    );
    if (again) run.finish();
    insertion.current = run;
    return () => {
      run.cancel();
      insertion.current = undefined;
    };
  }, [rendered, folder, path]);
  useFailedPictures(content, key, listeners);
  useNearViewColouring(content, key, listeners);
  useHeadingOutline(content, key && stage.startsWith(`${key} `) ? stage : "", onOutline);
  useCheckedPictures(content, key, listeners);

  const onLink = (event: MouseEvent) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    const root = content.current;
    if (!root) return;
    const href = linkHref(event.target, root);
    if (href === undefined) return;
    event.preventDefault();
    const action = linkAction(href, folder);
    // An anchor may be in a part still to come.
    if (action.kind === "scroll") insertion.current?.finish();
    followLink(action, root, onOpenPath);
  };

  if ("refused" in rendered) return <ViewerMessage message={rendered.refused} />;
  if (failed?.key === key) return <ViewerMessage message={failed.refused} />;
  if (!("key" in rendered)) return <LoadingMessage />;
  return (
    <div ref={page} className="markdown" onClick={onLink} onAuxClick={onLink}>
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

type Rendered =
  | { tree: DocumentFragment; key: string }
  // Complete once the whole is parsed; before, only the opening.
  | { parts: string[]; key: string; complete: boolean }
  | { refused: string }
  | { loading: true };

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
 * does not render. A long body's opening is parsed on the page, the whole in
 * the worker into parts, cleaned as they go in; until the opening is there
 * the page shows the document as it was before a change, or the loading
 * message. The first body's opening is parsed while the page first renders,
 * so it goes in with the first commit.
 */
function useRenderedMarkdown(body: string, folder: string, path: string): Rendered {
  const offPage = parsesOffPage(body);
  const onPage = useMemo(
    () => (offPage ? undefined : rendering(() => renderMarkdown(body, folder))),
    [offPage, body, folder],
  );
  // The first body's opening, parsed at the first render; the effect goes on from it.
  const [first] = useState(() => (offPage ? firstOpening(body, path) : undefined));
  const [late, setLate] = useState(first?.late);
  const shownPath = useRef(first?.path);
  useEffect(() => {
    if (!offPage) return;
    let current = true;
    const done = (rendered: Rendered) => {
      if (current) setLate({ path, rendered });
    };
    let key: string;
    if (first?.body === body && first.path === path) {
      key = first.key;
    } else {
      key = String(++renders);
      // The opening is parsed here, so it shows without waiting for the worker;
      // a document shown again after a change waits for the whole.
      const opening = shownPath.current === path ? undefined : openingBounded(body);
      shownPath.current = path;
      if (opening !== undefined) done({ parts: [opening], key, complete: false });
    }
    parseOffPage(body).then(
      (parts) => done({ parts, key, complete: true }),
      (error: unknown) => done(refusal(error)),
    );
    return () => {
      current = false;
    };
  }, [offPage, body, path, first]);
  return onPage ?? (late?.path === path ? late.rendered : LOADING);
}

interface FirstOpening {
  body: string;
  path: string;
  key: string;
  late?: { path: string; rendered: Rendered };
}

function firstOpening(body: string, path: string): FirstOpening {
  const key = String(++renders);
  const opening = openingBounded(body);
  const late = opening === undefined ? undefined : { path, rendered: { parts: [opening], key, complete: false } };
  return { body, path, key, late };
}

/** Colours the code blocks of the content, and of each part that goes in, as they come near the view. */
function useNearViewColouring(
  content: RefObject<HTMLElement | null>,
  key: string,
  listeners: RefObject<PartListeners>,
) {
  const scheme = useColourScheme();
  useEffect(() => {
    const root = content.current;
    if (!root || !key) return;
    const colouring = new NearViewColouring(scheme, root.closest(".page"));
    const add = (nodes: readonly Node[]) => colouring.add(nodes);
    add([root]);
    const heard = listeners.current;
    heard.add(add);
    return () => {
      heard.delete(add);
      colouring.stop();
    };
  }, [content, key, scheme, listeners]);
}

/** Marks the pictures of the content, and of each part that goes in, that fail to load. */
function useFailedPictures(content: RefObject<HTMLElement | null>, key: string, listeners: RefObject<PartListeners>) {
  useLayoutEffect(() => {
    const root = content.current;
    if (!root || !key) return;
    const watch = watchFailedPictures(root);
    const heard = listeners.current;
    heard.add(watch.look);
    return () => {
      heard.delete(watch.look);
      watch.stop();
    };
  }, [content, key, listeners]);
}

/** Shows the checked SVG pictures of the content, and of each part that goes in. */
function useCheckedPictures(content: RefObject<HTMLElement | null>, key: string, listeners: RefObject<PartListeners>) {
  useEffect(() => {
    const root = content.current;
    if (!root || !key) return;
    const stops: (() => void)[] = [];
    const add = (nodes: readonly Node[]) => {
      const held = nodes.flatMap((node) => (node instanceof Element ? heldSvgPictures(node) : []));
      if (held.length > 0) stops.push(showCheckedSvgPictures(held));
    };
    add([root]);
    const heard = listeners.current;
    heard.add(add);
    return () => {
      heard.delete(add);
      for (const stop of stops) stop();
    };
  }, [content, key, listeners]);
}

/** Hands the headings to the viewer and keeps the reader's place current. */
function useHeadingOutline(
  content: RefObject<HTMLDivElement | null>,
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
