// The count worker, kept warm between texts: starting a module worker costs
// more than counting a short text. A count still running when its text goes
// away ends its worker, since a worker cannot drop a count halfway.
import { countText, type Counts } from "./counts";

let idle: Worker | null = null;

function start(): Worker {
  return new Worker(new URL("./count.worker.ts", import.meta.url), { type: "module" });
}

/** Starts a worker ahead of the next text, unless one is already waiting. */
export function warmCountWorker(): void {
  if (typeof Worker === "undefined") return; // no workers here: count on demand
  idle ??= start();
}

/**
 * Counts text in the waiting worker, or a new one; onCounts gets the answer.
 * A failed worker ends without an answer. The returned function cancels a
 * count still running.
 */
export function countInWorker(text: string, onCounts: (counts: Counts) => void): () => void {
  if (typeof Worker === "undefined") {
    // No workers here: count on the page, after the caller's render.
    let live = true;
    queueMicrotask(() => live && onCounts(countText(text)));
    return () => {
      live = false;
    };
  }
  const worker = idle ?? start();
  idle = null;
  let running = true;
  const finish = (keep: boolean) => {
    running = false;
    worker.onmessage = null;
    worker.onerror = null;
    if (keep && idle === null) idle = worker;
    else worker.terminate();
  };
  worker.onmessage = (event: MessageEvent<Counts>) => {
    if (!running) return;
    finish(true);
    onCounts(event.data);
  };
  worker.onerror = () => {
    if (running) finish(false);
  };
  worker.postMessage(text);
  return () => {
    if (running) finish(false);
  };
}

/** Ends the waiting worker, if any. */
export function endIdleCountWorker(): void {
  idle?.terminate();
  idle = null;
}
