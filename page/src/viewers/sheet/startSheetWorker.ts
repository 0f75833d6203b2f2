// Starts the workers that read spreadsheets into sheets.
import { oneShot, traceStep, WORKER_TIME_LIMIT, TIME_LIMIT_TEXT } from "../host";
import type { SheetTable } from "../host/sheet";
import type { HeadedReply } from "./request";

export const CSV_EXTENSIONS = ["csv", "tsv", "tab"];

export type WorkerFactory = (kind: "csv" | "book") => Worker;

export const startWorker: WorkerFactory = (kind) =>
  kind === "csv"
    ? new Worker(new URL("./csv.worker.ts", import.meta.url), { type: "module" })
    : new Worker(new URL("./book.worker.ts", import.meta.url), { type: "module" });

export interface SheetJob {
  done: Promise<SheetTable[]>;
  cancel(): void;
}

/**
 * Reads the spreadsheet at url in the worker for ext, which fetches it
 * itself; the first rows of a big file go to onHead while the rest is read.
 */
export function startSheetWorker(
  url: string,
  ext: string,
  onHead: (head: SheetTable[]) => void,
  create: WorkerFactory = startWorker,
  limit = WORKER_TIME_LIMIT,
): SheetJob {
  const csv = CSV_EXTENSIONS.includes(ext);
  traceStep("sheet worker started");
  const job = oneShot<HeadedReply>(create(csv ? "csv" : "book"), { url, ext }, [], {
    limit,
    timeout: (csv ? "Could not read this file. " : "Could not read this workbook. ") + TIME_LIMIT_TEXT,
    fallback: "Could not read this file.",
    partial: (reply) => {
      if (!("head" in reply)) return false;
      traceStep("sheet worker's first rows");
      onHead(reply.head);
      return true;
    },
  });
  return {
    done: job.promise.then((reply) => {
      traceStep("sheet worker's whole answer");
      if ("sheets" in reply && reply.sheets) return reply.sheets;
      throw new Error(("error" in reply && reply.error) || "Could not read this file.");
    }),
    cancel: job.cancel,
  };
}
