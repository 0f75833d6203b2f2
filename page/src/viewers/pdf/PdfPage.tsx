import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import { painted, type DrawQueue } from "./drawQueue";
import { traceStep } from "../host/traceStep";
import { pixelRatio } from "./layout";
import { linkList, type PdfLink } from "./links";
import type { Engine } from "./useOpenPdf";

interface PdfPageProps {
  engine: Engine;
  pdf: PDFDocumentProxy;
  index: number;
  top: number;
  width: number;
  height: number;
  scale: number;
  /** In the drawn range. */
  draw: boolean;
  /** Where this document's page drawings take turns. */
  queue: DrawQueue;
  onLink: (link: PdfLink) => void;
}

// Link lists, once per page object.
const linkCache = new WeakMap<PDFPageProxy, Promise<PdfLink[]>>();

function linksOf(page: PDFPageProxy): Promise<PdfLink[]> {
  let links = linkCache.get(page);
  if (!links) {
    links = page
      .getAnnotations({ intent: "display" })
      .then((annotations) => linkList(annotations, page.getViewport({ scale: 1 })));
    linkCache.set(page, links);
  }
  return links;
}

/** Gives a canvas's memory back at once. */
function release(canvas: HTMLCanvasElement | null | undefined) {
  if (canvas) {
    canvas.width = 0;
    canvas.height = 0;
  }
}

/** One page box: its drawing, its text layer and its link rectangles. */
export const PdfPage = memo(function PdfPage({
  engine,
  pdf,
  index,
  top,
  width,
  height,
  scale,
  draw,
  queue,
  onLink,
}: PdfPageProps) {
  const box = useRef<HTMLDivElement>(null);
  const drawnFor = useRef<{ pdf: PDFDocumentProxy; scale: number } | null>(null);
  const [links, setLinks] = useState<PdfLink[]>([]);

  // Asked for in the commit that places the page: a passive effect may wait
  // for the next frame.
  useLayoutEffect(() => {
    const done = drawnFor.current;
    if (!draw || (done && done.pdf === pdf && done.scale === scale)) return;
    let cancelled = false;
    let canvas: HTMLCanvasElement | null = null;
    let placed = false;
    let render: { cancel(): void } | null = null;
    let textLayer: { cancel(): void } | null = null;
    const turn = queue.turn(index);

    // The drawing, in its turn; what the text layer needs once it is placed.
    const drawCanvas = async () => {
      await turn.ready;
      const page = await pdf.getPage(index + 1);
      if (cancelled) return null;
      const viewport = page.getViewport({ scale });
      const ratio = pixelRatio(window.devicePixelRatio, viewport.width, viewport.height);
      canvas = document.createElement("canvas");
      canvas.className = "pdf-canvas";
      canvas.width = Math.floor(viewport.width * ratio);
      canvas.height = Math.floor(viewport.height * ratio);
      const task = page.render({
        canvas,
        viewport,
        ...(ratio !== 1 && { transform: [ratio, 0, 0, ratio, 0, 0] }),
      });
      render = task;
      try {
        await task.promise;
      } catch (error) {
        release(canvas);
        if (!cancelled) console.error(`PDF page ${index + 1}:`, error);
        return null;
      }
      const host = box.current;
      if (cancelled || !host) return null;
      const old = host.querySelector<HTMLCanvasElement>(":scope > .pdf-canvas");
      if (old) {
        old.replaceWith(canvas);
        release(old);
      } else host.prepend(canvas);
      placed = true;
      drawnFor.current = { pdf, scale };
      return { page, viewport, drawn: canvas };
    };

    (async () => {
      // The next drawing and this page's text wait until the drawing is on
      // screen: they would hold its frame back.
      const result = await drawCanvas()
        .then(async (drawn) => {
          if (drawn) {
            await painted();
            traceStep("pdf first page drawn");
          }
          return drawn;
        })
        .finally(turn.release);
      const host = box.current;
      if (!result || !host || cancelled) return;
      const { page, viewport, drawn } = result;

      linksOf(page).then(
        (list) => !cancelled && setLinks(list),
        () => undefined,
      );

      const text = document.createElement("div");
      text.className = "pdf-text";
      const layer = new engine.TextLayer({ textContentSource: page.streamTextContent(), container: text, viewport });
      textLayer = layer;
      try {
        await layer.render();
      } catch {
        return;
      }
      if (cancelled) return;
      const end = document.createElement("div");
      end.className = "endOfContent";
      text.append(end);
      host.querySelector(":scope > .pdf-text")?.remove();
      drawn.after(text);
    })().catch((error) => {
      if (!cancelled) console.error(`PDF page ${index + 1}:`, error);
    });

    return () => {
      cancelled = true;
      turn.release();
      render?.cancel();
      textLayer?.cancel();
      if (!placed) release(canvas);
    };
  }, [engine, pdf, index, scale, draw, queue]);

  // A page that leaves the kept range gives its drawing's memory back.
  useEffect(() => {
    const host = box.current;
    return () => release(host?.querySelector<HTMLCanvasElement>(":scope > .pdf-canvas"));
  }, []);

  return (
    <div
      ref={box}
      className="pdf-page"
      data-page={index + 1}
      style={{
        top,
        width,
        height,
        marginLeft: -width / 2,
        ["--total-scale-factor" as string]: scale,
      }}
    >
      {links.map((link, i) => (
        <a
          key={i}
          className="pdf-link"
          role="link"
          title={link.url}
          style={{ left: link.x * scale, top: link.y * scale, width: link.w * scale, height: link.h * scale }}
          onClick={(event) => {
            event.preventDefault();
            onLink(link);
          }}
        />
      ))}
    </div>
  );
});
