import { assetUrl, invoke } from "../../ground/bridge";
import { oneShot, WORKER_TIME_LIMIT } from "../host/oneShot";
import type { DocumentInfo } from "../types";
import { rangedBytes } from "./rangedBytes";
import type { TextReply } from "./textRules";
import { useLoader, type Loaded } from "./useLoader";

export { type Loaded, useLoader, failureText } from "./useLoader";
export type { RangeSource } from "./rangedBytes";

type Doc = Pick<DocumentInfo, "path" | "modified"> & Partial<Pick<DocumentInfo, "size">>;

// Texts up to this size are read quickly enough for the first frame to wait for.
const QUICK_TEXT_BYTES = 4 * 1024 * 1024;

function shellText(path: string): Promise<string> {
  return invoke("read_text", { path });
}

/**
 * A long text read by a worker over the local-file scheme: the shell's answer
 * comes to the page thread as one message it takes seconds to unpack. The
 * worker refuses as the shell does; when it cannot read, the shell is asked.
 */
function workerText(path: string): Promise<string> {
  const worker = new Worker(new URL("./text.worker.ts", import.meta.url), { type: "module" });
  const job = oneShot<TextReply>(worker, { url: assetUrl(path) }, [], { limit: WORKER_TIME_LIMIT });
  return job.promise.then(
    (reply) => ("text" in reply ? reply.text : "refused" in reply ? Promise.reject(reply.refused) : shellText(path)),
    () => shellText(path),
  );
}

function readText(doc: Pick<Doc, "path" | "size">): Promise<string> {
  return doc.size !== undefined && doc.size > QUICK_TEXT_BYTES ? workerText(doc.path) : shellText(doc.path);
}

function readBytes(path: string): Promise<ArrayBuffer> {
  // A change on disk must not be answered from a cache.
  return rangedBytes(assetUrl(path));
}

/** The file's bytes at url, `lanes` ranges asked at once. */
export function readUrlBytes(url: string, lanes?: number): Promise<ArrayBuffer> {
  return rangedBytes(url, undefined, lanes);
}

/** The first `bytes` bytes of a file (fewer for a shorter file), straight from the file. */
export async function readBytesHead(path: string, bytes: number): Promise<ArrayBuffer> {
  const response = await fetch(assetUrl(path), {
    cache: "no-store",
    headers: { Range: `bytes=0-${bytes - 1}` },
  });
  if (response.status !== 206) {
    // Not a range: the whole file is on its way, which is not wanted here.
    void response.body?.cancel();
    throw new Error(`Could not read the file (${response.status}).`);
  }
  return response.arrayBuffer();
}

/**
 * The first lines of a text file, at most `bytes` of it, straight from the
 * file: something to show while the shell reads a long text. Decoded as
 * the shell decodes (bad bytes become U+FFFD, one leading mark dropped) and
 * cut after the last whole line.
 */
export async function readTextHead(path: string, bytes = 64 * 1024): Promise<string> {
  const head = new TextDecoder().decode(await readBytesHead(path, bytes));
  const end = head.lastIndexOf("\n");
  return end === -1 ? "" : head.slice(0, end + 1);
}

// Texts asked for before their viewer mounted, by path and modification
// time, with the text itself once it is in.
interface EarlyText {
  text: Promise<string>;
  settled: Promise<void>;
  value?: string;
}
const early = new Map<string, EarlyText>();
const earlyKey = (doc: Doc) => `${doc.modified}:${doc.path}`;

/**
 * Starts reading the document's text before its viewer mounts; the viewer's
 * first read takes it. Answers a promise that settles once the text is in
 * or the read failed.
 */
export function prefetchDocumentText(doc: Doc): Promise<void> {
  const key = earlyKey(doc);
  const asked = early.get(key);
  if (asked) return asked.settled;
  const text = readText(doc);
  const entry: EarlyText = {
    text,
    settled: text.then(
      (value) => void (entry.value = value),
      () => undefined,
    ),
  };
  early.set(key, entry);
  return entry.settled;
}

/**
 * Starts reading the document's text before its viewer mounts (see
 * prefetchDocumentText); answers the read's settling for a text short enough
 * to wait for, so the frame may show it in its first frame.
 */
export function prefetchQuickText(doc: Doc & Pick<DocumentInfo, "size">): Promise<void> | undefined {
  const read = prefetchDocumentText(doc);
  return doc.size <= QUICK_TEXT_BYTES ? read : undefined;
}

/** The document's text, read by the shell (a long one by a worker); ready at once when an early read is already in. */
export function useDocumentText(doc: Doc): Loaded<string> {
  return useLoader(
    doc,
    (path) => {
      const key = earlyKey({ path, modified: doc.modified });
      const asked = early.get(key);
      early.delete(key);
      return asked?.text ?? readText({ path, size: doc.size });
    },
    () => early.get(earlyKey(doc))?.value,
  );
}

/** The document's bytes, over the shell's local-file scheme. */
export function useDocumentBytes(doc: Doc): Loaded<ArrayBuffer> {
  return useLoader(doc, readBytes);
}
