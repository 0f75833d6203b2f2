import { useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import {
  ContentsMenu,
  type DocumentInfo,
  formatCount,
  LoadedView,
  LoadingMessage,
  opener,
  type Outline,
  useDocumentBytes,
  useSelectWithin,
  useViewerStats,
  ViewerMessage,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import { keptHref } from "./links";
import { bookOutline, findInBlock } from "./outline";
import type { Book } from "./read";
import "./fb2.css";

type Read = { bytes: ArrayBuffer; book: Book } | { bytes: ArrayBuffer; error: string };

export default function Fb2Viewer({ doc }: ViewerProps) {
  const loaded = useDocumentBytes(doc);
  return <LoadedView loaded={loaded}>{(bytes) => <Fb2Book doc={doc} bytes={bytes} />}</LoadedView>;
}

function Fb2Book({ doc, bytes }: { doc: DocumentInfo; bytes: ArrayBuffer }) {
  const [read, setRead] = useState<Read | null>(null);
  useEffect(() => {
    let live = true;
    import("./read")
      .then(({ readFb2 }) => readFb2(new Uint8Array(bytes)))
      .then(
        (book) => live && setRead({ bytes, book }),
        (error: unknown) => live && setRead({ bytes, error: error instanceof Error ? error.message : String(error) }),
      );
    return () => {
      live = false;
    };
  }, [bytes]);

  if (!read || read.bytes !== bytes) return <LoadingMessage />;
  if ("error" in read) return <ViewerMessage message={`This book could not be read. ${read.error}`} />;
  return <Fb2Page doc={doc} book={read.book} />;
}

function Fb2Page({ doc, book }: { doc: DocumentInfo; book: Book }) {
  const block = useRef<HTMLDivElement>(null);
  useSelectWithin(block);
  const content = useRef<HTMLDivElement>(null);
  const [placed, setPlaced] = useState<Book | null>(null);
  useViewerStats(doc, [formatCount(book.words, "word")]);

  // React owns no children of the content block: the book's copy goes in whole.
  useLayoutEffect(() => {
    content.current?.replaceChildren(book.page.cloneNode(true));
    setPlaced(book);
  }, [book]);

  const scrollTo = (id: string) => {
    if (block.current) findInBlock(block.current, id)?.scrollIntoView();
  };

  const outline = useMemo<Outline<string> | null>(() => {
    if (placed !== book || !content.current) return null;
    const items = bookOutline(content.current);
    return items.length ? { items, go: (item) => item.target && scrollTo(item.target) } : null;
  }, [placed, book]);

  const onLink = (event: MouseEvent<HTMLDivElement>) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    const link = (event.target as Element).closest?.("a[href]");
    if (!link || !event.currentTarget.contains(link)) return;
    event.preventDefault();
    const href = link.getAttribute("href") ?? "";
    if (href.startsWith("#")) scrollTo(href.slice(1));
    else if (keptHref(href) !== null)
      opener.openUrl(href).catch((error: unknown) => console.error("Could not open the link", error));
  };

  return (
    <div ref={block} className="fb2" onClick={onLink} onAuxClick={onLink}>
      <ViewerToolbar>{outline && <ContentsMenu outline={outline} />}</ViewerToolbar>
      {(book.title || book.authors.length > 0) && (
        <header className="fb2-head">
          {book.title && <h1>{book.title}</h1>}
          {book.authors.length > 0 && <p>{book.authors.join(", ")}</p>}
        </header>
      )}
      <div ref={content} className="fb2-content" />
    </div>
  );
}
