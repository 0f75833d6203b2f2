import type { PDFDocumentProxy } from "pdfjs-dist";
import { useEffect, useRef, useState } from "react";
import type { DocumentInfo } from "../host";
import { documentUrl, takeEarly } from "./early";
import { openFailure } from "./errors";
import { DrawQueue } from "./drawQueue";
import { checkPageCount } from "./limits";
import { readHead } from "./ranges";
import type { PageSize } from "./layout";
import { allSizes, pageSize, sameSizes } from "./sizes";

export type Engine = typeof import("./engine");

export interface OpenedPdf {
  engine: Engine;
  pdf: PDFDocumentProxy;
  sizes: PageSize[];
  /** Where the document's page drawings take turns. */
  queue: DrawQueue;
}

type OpenState = { state: "loading" } | { state: "ready"; opened: OpenedPdf } | { state: "error"; message: string };

// How long a replaced document lives on, so its pages can finish handing over.
const RETIRE_MS = 1000;

/**
 * Opens the document, and again when it changes on disk. The shown version
 * stays until the new one is ready; a superseded load is ended at once.
 */
export function useOpenPdf(doc: Pick<DocumentInfo, "path" | "modified">): OpenState {
  const [state, setState] = useState<OpenState>({ state: "loading" });
  const shown = useRef<{ destroy(): void } | null>(null);
  const { path, modified } = doc;

  useEffect(() => {
    let live = true;
    let load: { destroy(): void } | null = null;
    (async () => {
      const url = documentUrl({ path, modified });
      const early = takeEarly(url);
      // The first bytes are read while pdf.js itself may still be loading.
      const head = early ? null : readHead(url);
      head?.catch(() => undefined);
      const engine = await import("./engine");
      const opening = early ? await early : live && head ? engine.openPdf(url, head) : null;
      if (!opening) return;
      if (!live) {
        opening.destroy();
        return;
      }
      load = opening;
      const pdf = await opening.promise;
      try {
        checkPageCount(pdf);
      } catch (error) {
        opening.destroy();
        load = null;
        throw error;
      }
      // The first page's size stands in for every page until all are known,
      // so the first drawing need not wait for a thousand answers.
      const first = await pageSize(pdf, 0);
      if (!live) return;
      const old = shown.current;
      if (old) setTimeout(() => old.destroy(), RETIRE_MS);
      shown.current = opening;
      load = null;
      const guess = Array<PageSize>(pdf.numPages).fill(first);
      const queue = new DrawQueue();
      setState({ state: "ready", opened: { engine, pdf, sizes: guess, queue } });
      // The other pages are asked for once the first drawing is done: asked
      // before, they stand in the worker's line ahead of it.
      await queue.firstDone;
      if (!live) return;
      const sizes = await allSizes(pdf, first, () => live);
      if (live && !sameSizes(sizes, guess)) setState({ state: "ready", opened: { engine, pdf, sizes, queue } });
    })().catch((error) => {
      if (live) setState({ state: "error", message: openFailure(error) });
    });
    return () => {
      live = false;
      load?.destroy();
    };
  }, [path, modified]);

  useEffect(
    () => () => {
      shown.current?.destroy();
      shown.current = null;
    },
    [],
  );
  return state;
}
