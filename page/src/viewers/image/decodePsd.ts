// A Photoshop document turned into a picture: the header checked on the page,
// the pixels decoded in a worker of their own.
import { oneShot } from "../../workers/oneShot";
import type { PsdReply } from "../../workers/psd.worker";
import { bmpBlob } from "./bmp";
import { TOO_LARGE, psdFits } from "./psdHeader";

/** The document's flattened picture; aborting ends the worker at once. */
export async function decodePsd(bytes: ArrayBuffer | Uint8Array, signal?: AbortSignal): Promise<Blob> {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (!psdFits(data)) throw new Error(TOO_LARGE);
  // A copy for the worker: the caller keeps its bytes.
  const copy = data.slice().buffer;
  const job = oneShot<PsdReply>(
    new Worker(new URL("../../workers/psd.worker.ts", import.meta.url), { type: "module" }),
    copy,
    [copy],
  );
  signal?.addEventListener("abort", job.cancel);
  try {
    const reply = await job.promise;
    if ("error" in reply) throw new Error(reply.error);
    const { width, height, data: rgba } = reply.pixels;
    return bmpBlob(width, height, rgba);
  } finally {
    signal?.removeEventListener("abort", job.cancel);
  }
}
