import { oneShot } from "../host";
import type { ShownEmail } from "./body";
import type { ParseReply } from "./parse";

/** Parses a copy of bytes in a worker of its own; aborting ends the worker. */
export async function readMessage(bytes: ArrayBuffer, signal: AbortSignal): Promise<ShownEmail> {
  const copy = bytes.slice(0);
  const job = oneShot<ParseReply>(new Worker(new URL("./email.worker.ts", import.meta.url), { type: "module" }), copy, [
    copy,
  ]);
  signal.addEventListener("abort", job.cancel);
  try {
    const reply = await job.promise;
    if ("error" in reply) throw new Error(reply.error);
    return reply.email;
  } finally {
    signal.removeEventListener("abort", job.cancel);
  }
}
