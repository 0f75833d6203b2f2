// The pdf.js worker thread. It is started as soon as a PDF is asked for, so
// that its large script loads while the viewer and pdf.js itself do.
import workerUrl from "./pdf.worker.ts?worker&url";
import { traceStep } from "../host/traceStep";

export { workerUrl };

let port: Worker | null = null;

/** The one worker thread, started on the first call. */
export function workerPort(): Worker {
  if (!port) traceStep("pdf worker started");
  port ??= new Worker(workerUrl, { type: "module" });
  return port;
}

/** Starts the worker early; a failure shows when the document opens. */
export function startWorker(): void {
  try {
    workerPort();
  } catch {
    // openPdf asks again and reports it
  }
}
