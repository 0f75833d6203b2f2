// The one way an SVG from a document reaches the web view: read with a size
// limit (or handed over as bytes), checked in a worker, then shown from a blob.
import { oneShot, type WorkerJob } from "./oneShot";
import { MAX_SVG_BYTES, type SvgPrepared, type SvgRefusal } from "./svgPrepass";

export { MAX_SVG_BYTES, type SvgRefusal, type SvgPrepared } from "./svgPrepass";

/** The SVG bytes checked off the page; a copy of them goes to the worker. */
export function checkSvgBytes(bytes: ArrayBuffer | Uint8Array): WorkerJob<SvgPrepared> {
  if (bytes.byteLength > MAX_SVG_BYTES) return { promise: Promise.resolve({ refused: "size" }), cancel() {} };
  const copy = (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes)).slice().buffer;
  const worker = new Worker(new URL("./svg.worker.ts", import.meta.url), { type: "module" });
  return oneShot<SvgPrepared>(worker, copy, [copy]);
}

/** The checked SVG as a picture source, or why it was refused. */
export type GuardedSvg = { url: string } | { refused: SvgRefusal };

/**
 * The one way SVG bytes become a picture: checked off the page, then a blob
 * address of what passed; the caller revokes it.
 */
export function svgPicture(bytes: ArrayBuffer | Uint8Array): WorkerJob<GuardedSvg> {
  const job = checkSvgBytes(bytes);
  return {
    promise: job.promise.then((prepared) => ("refused" in prepared ? prepared : { url: checkedSvgUrl(prepared.svg) })),
    cancel: job.cancel,
  };
}

function checkedSvgUrl(svg: Uint8Array): string {
  return URL.createObjectURL(new Blob([svg as BlobPart], { type: "image/svg+xml" }));
}

async function readCapped(url: string, signal: AbortSignal): Promise<ArrayBuffer | "size"> {
  const response = await fetch(url, { cache: "no-store", signal });
  if (!response.ok) throw new Error(`Could not read the file (${response.status}).`);
  const declared = Number(response.headers.get("content-length"));
  if (declared > MAX_SVG_BYTES || !response.body) {
    void response.body?.cancel();
    return declared > MAX_SVG_BYTES ? "size" : response.arrayBuffer();
  }
  const reader = response.body.getReader();
  const parts: Uint8Array[] = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > MAX_SVG_BYTES) {
      void reader.cancel();
      return "size";
    }
    parts.push(value);
  }
  const whole = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole.buffer;
}

/**
 * Reads the SVG at url (at most MAX_SVG_BYTES), checks it in a worker and
 * makes a blob address of the result; the caller revokes it. cancel stops the
 * read and the check.
 */
export function guardSvg(url: string): WorkerJob<GuardedSvg> {
  const stop = new AbortController();
  let job: WorkerJob<GuardedSvg> | null = null;
  const promise = readCapped(url, stop.signal).then(async (bytes): Promise<GuardedSvg> => {
    if (bytes === "size") return { refused: "size" };
    if (stop.signal.aborted) throw new Error("Cancelled.");
    job = svgPicture(bytes);
    return job.promise;
  });
  return {
    promise,
    cancel() {
      stop.abort();
      job?.cancel();
    },
  };
}
