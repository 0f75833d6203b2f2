// The program's first document, opened as soon as the shell has told its
// facts: reading it and parsing it in the worker go on while the frame is
// still being built, instead of after the viewer mounts. Its first bytes are
// read on its name alone, while the shell looks at the file.
import { assetUrl, versionedAssetUrl } from "../host/document";
import type { DocumentInfo } from "../host";
import { EarlySlot } from "../host/earlySlot";
import type { PdfLoad } from "./engine";
import { readHead, type Head } from "./ranges";

// An early open nobody takes is closed after this long.
const KEEP_MS = 10_000;

const early = new EarlySlot<Promise<PdfLoad>>(KEEP_MS);
// The first file's head, read on its name alone while the shell looks at it.
const named = new EarlySlot<Promise<Head>>(KEEP_MS);

/** The address the viewer reads a version of the document from. */
export function documentUrl(doc: Pick<DocumentInfo, "path" | "modified">): string {
  return versionedAssetUrl(doc);
}

function close(load: Promise<PdfLoad>): void {
  void load.then(
    (opened) => opened.destroy(),
    () => undefined,
  );
}

/** Starts reading the head of the file at path, before its facts are known; once while it is held. */
export function readEarly(path: string): void {
  if (named.holds(path)) return;
  named.drop();
  const head = readHead(assetUrl(path));
  head.catch(() => undefined);
  named.hold(path, head);
}

/** The head read on the document's name, read again when its length is not the one the facts give. */
function takeNamed(doc: Pick<DocumentInfo, "path" | "size">, url: string): Promise<Head> | null {
  const head = named.take(doc.path);
  if (!head) return null;
  return head.then(
    (read) => (read.length === doc.size ? read : readHead(url)),
    () => readHead(url),
  );
}

/** Starts opening the document; its failure shows when the viewer takes it. */
export function openEarly(doc: Pick<DocumentInfo, "path" | "modified" | "size">): void {
  const url = documentUrl(doc);
  // Asked again for the first file, once it is opened.
  if (early.holds(url)) return;
  early.drop();
  // The first bytes are read while pdf.js itself may still be loading.
  const head = takeNamed(doc, url) ?? readHead(url);
  head.catch(() => undefined);
  const load = import("./engine").then((engine) => {
    const opening = engine.openPdf(url, head);
    opening.promise.catch(() => undefined);
    return opening;
  });
  load.catch(() => undefined);
  early.hold(url, load, close);
}

/** The early open of url, once; null when there is none. */
export function takeEarly(url: string): Promise<PdfLoad> | null {
  return early.take(url);
}
