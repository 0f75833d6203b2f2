// The program's first document, opened as soon as the shell has told its
// facts: reading it and parsing it in the worker go on while the frame is
// still being built, instead of after the viewer mounts.
import { assetUrl } from "../host/document";
import type { DocumentInfo } from "../host";
import type { PdfLoad } from "./engine";
import { readHead } from "./ranges";

// An early open nobody takes is closed after this long.
const KEEP_MS = 10_000;

let early: { url: string; load: Promise<PdfLoad>; timer: ReturnType<typeof setTimeout> } | null = null;

/** The address the viewer reads a version of the document from. */
export function documentUrl(doc: Pick<DocumentInfo, "path" | "modified">): string {
  return `${assetUrl(doc.path)}?v=${doc.modified}`;
}

function dropEarly(): void {
  if (!early) return;
  clearTimeout(early.timer);
  void early.load.then(
    (load) => load.destroy(),
    () => undefined,
  );
  early = null;
}

/** Starts opening the document; its failure shows when the viewer takes it. */
export function openEarly(doc: Pick<DocumentInfo, "path" | "modified">): void {
  const url = documentUrl(doc);
  // Asked again for the first file, once it is opened.
  if (early?.url === url) return;
  dropEarly();
  // The first bytes are read while pdf.js itself may still be loading.
  const head = readHead(url);
  head.catch(() => undefined);
  const load = import("./engine").then((engine) => {
    const opening = engine.openPdf(url, head);
    opening.promise.catch(() => undefined);
    return opening;
  });
  load.catch(() => undefined);
  early = { url, load, timer: setTimeout(dropEarly, KEEP_MS) };
}

/** The early open of url, once; null when there is none. */
export function takeEarly(url: string): Promise<PdfLoad> | null {
  if (!early || early.url !== url) return null;
  clearTimeout(early.timer);
  const { load } = early;
  early = null;
  return load;
}
