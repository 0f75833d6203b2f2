// Starts the workers that read spreadsheets into sheets.
import { oneShot, WORKER_TIME_LIMIT, TIME_LIMIT_TEXT } from "../host";
import type { SheetTable } from "../host/sheet";
import { COPY_STEP, copyInSteps } from "./copyInSteps";
import type { HeadedReply } from "./request";

export const CSV_EXTENSIONS = ["csv", "tsv", "tab"];

export type WorkerFactory = (kind: "csv" | "book") => Worker;

export const startWorker: WorkerFactory = (kind) =>
  kind === "csv"
    ? new Worker(new URL("../../workers/csv.worker.ts", import.meta.url), { type: "module" })
    : new Worker(new URL("../../workers/book.worker.ts", import.meta.url), { type: "module" });

export interface SheetJob {
  done: Promise<SheetTable[]>;
  cancel(): void;
}

/** Runs one request in a new worker; first rows answered before the whole go to onHead. */
function headedJob(
  worker: Worker,
  message: unknown,
  transfer: Transferable[],
  onHead: (head: SheetTable[]) => void,
  timeout: string,
  limit: number,
): SheetJob {
  const job = oneShot<HeadedReply>(worker, message, transfer, {
    limit,
    timeout,
    fallback: "Could not read this file.",
    partial: (reply) => {
      if (!("head" in reply)) return false;
      onHead(reply.head);
      return true;
    },
  });
  return {
    done: job.promise.then((reply) => {
      if ("sheets" in reply && reply.sheets) return reply.sheets;
      throw new Error(("error" in reply && reply.error) || "Could not read this file.");
    }),
    cancel: job.cancel,
  };
}

/** Reads a copy of a workbook's bytes in the worker for ext; the caller's buffer stays whole. */
export function startSheetWorker(
  bytes: ArrayBuffer,
  ext: string,
  create: WorkerFactory = startWorker,
  limit = WORKER_TIME_LIMIT,
  onHead: (head: SheetTable[]) => void = () => undefined,
): SheetJob {
  // Started before the copy: the library loads meanwhile.
  const worker = create("book");
  const post = (copy: ArrayBuffer): SheetJob =>
    headedJob(worker, { bytes: copy, ext }, [copy], onHead, "Could not read this workbook. " + TIME_LIMIT_TEXT, limit);
  if (bytes.byteLength <= COPY_STEP) return post(bytes.slice(0));
  // A big copy is made in steps; a job cancelled before it is posted never settles.
  let cancelled = false;
  let job: SheetJob | null = null;
  const done = copyInSteps(bytes, () => cancelled).then((copy) => {
    if (!copy || cancelled) {
      worker.terminate();
      return new Promise<SheetTable[]>(() => undefined);
    }
    job = post(copy);
    return job.done;
  });
  return {
    done,
    cancel: () => {
      cancelled = true;
      job?.cancel();
    },
  };
}

/**
 * Reads the delimited text at url in the worker, which fetches it itself;
 * the head of a long file goes to onHead while the rest is read.
 */
export function startCsvWorker(
  url: string,
  ext: string,
  onHead: (head: SheetTable[]) => void,
  create: WorkerFactory = startWorker,
  limit = WORKER_TIME_LIMIT,
): SheetJob {
  return headedJob(create("csv"), { url, ext }, [], onHead, "Could not read this file. " + TIME_LIMIT_TEXT, limit);
}
