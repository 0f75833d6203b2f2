// A Photoshop document turned into a picture: read, checked and decoded in a
// worker of its own, which hands back the pixels.
import { oneShot } from "../host";
import type { PsdReply } from "./psd";
import { bmpBlob } from "./bmp";

/** The flattened picture of the document at url; aborting ends the worker at once. */
export async function decodePsd(url: string, signal?: AbortSignal): Promise<Blob> {
  const job = oneShot<PsdReply>(new Worker(new URL("./psd.worker.ts", import.meta.url), { type: "module" }), url);
  signal?.addEventListener("abort", job.cancel);
  try {
    const reply = await job.promise;
    if ("error" in reply) throw new Error(reply.error);
    const { width, height, data } = reply.pixels;
    return bmpBlob(width, height, data);
  } finally {
    signal?.removeEventListener("abort", job.cancel);
  }
}
