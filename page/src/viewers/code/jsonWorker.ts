// A long JSON text parsed by a worker that keeps the tree and answers the
// children of each branch the page unfolds.
import { oneShot, WORKER_TIME_LIMIT } from "../host";
import type { JsonParse } from "./json";
import {
  fromPartWire,
  type JsonChildren,
  type JsonKey,
  type JsonReply,
  type JsonRequest,
  pairsFromWire,
  type PartWire,
} from "./jsonParts";

/** A parse, and for a tree held by a worker, the way to its children and the text's line count. */
export type TreeParse = JsonParse & { fetch?: JsonChildren; lines?: number };

export function parseInWorker(text: string): { promise: Promise<TreeParse>; cancel(): void } {
  const worker = new Worker(new URL("./json.worker.ts", import.meta.url), { type: "module" });
  const asked = new Map<number, (pairs: [JsonKey, unknown][]) => void>();
  let next = 0;
  const fetch: JsonChildren = (path, from, to, depth) =>
    new Promise((resolve) => {
      const id = next++;
      asked.set(id, resolve);
      worker.postMessage({ id, path, from, to, depth } satisfies JsonRequest);
    });
  const request: JsonRequest = text;
  const job = oneShot<JsonReply>(worker, request, [], { limit: WORKER_TIME_LIMIT, keep: true });
  const promise = job.promise.then(
    (reply): TreeParse => {
      if ("id" in reply || !reply.ok) {
        worker.terminate();
        return "id" in reply ? { ok: false, message: "The worker stopped." } : reply;
      }
      worker.onmessage = ({ data }: MessageEvent<{ id: number; children: [JsonKey, PartWire][] }>) => {
        const resolve = asked.get(data.id);
        asked.delete(data.id);
        resolve?.(pairsFromWire(data.children));
      };
      return { ok: true, value: fromPartWire(reply.root), fetch, lines: reply.lines };
    },
    (error: Error): TreeParse => ({ ok: false, message: error.message }),
  );
  return {
    promise,
    cancel: () => {
      job.cancel();
      worker.terminate();
    },
  };
}
