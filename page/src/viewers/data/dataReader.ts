// The page's side of the data worker: one worker per source, started again
// after a request was abandoned, from the database's bytes once they are known.
import { oneShot, readUrlBytes, traceStep, WORKER_TIME_LIMIT, type WorkerJob } from "../host";
import type { SheetTable } from "../host/sheet";
import type { DataRequest, OpenHead, OpenReply, TableReply } from "./protocol";
import type { DataTableEntry } from "./read";

export type DataWorkerFactory = () => Worker;

export const startDataWorker: DataWorkerFactory = () =>
  new Worker(new URL("./data.worker.ts", import.meta.url), { type: "module" });

export interface Opened {
  kind: string;
  tables: DataTableEntry[];
}

const FALLBACK = "Could not read this file.";

export class DataReader {
  private worker: Worker | null = null;
  private opening: Promise<Opened> | null = null;
  private running: WorkerJob<unknown> | null = null;
  /** A database's bytes, handed back by the worker that read them. */
  private bytes: ArrayBuffer | null = null;

  constructor(
    private readonly url: string,
    private readonly ext: string,
    private readonly create: DataWorkerFactory = startDataWorker,
    private readonly limit = WORKER_TIME_LIMIT,
  ) {}

  private ask<T>(request: DataRequest, transfer: Transferable[] = [], partial?: (reply: T) => boolean): Promise<T> {
    const worker = this.worker!;
    const job = oneShot<T>(worker, request, transfer, { limit: this.limit, fallback: FALLBACK, keep: true, partial });
    this.running = job;
    const done = () => {
      if (this.running === job) this.running = null;
    };
    job.promise.then(done, () => {
      done();
      // A failed or timed-out request ended its worker.
      if (this.worker === worker) this.end();
    });
    return job.promise;
  }

  /** Opens the file (in a fresh worker when none runs); what is known early goes to onHead. */
  open(onHead?: (head: OpenHead) => void): Promise<Opened> {
    if (this.opening) return this.opening;
    const worker = (this.worker = this.create());
    traceStep("data worker started");
    const copy = this.bytes?.slice(0);
    const request: DataRequest = copy
      ? { op: "open", bytes: copy, ext: this.ext }
      : { op: "open", url: this.url, ext: this.ext };
    const early = (reply: OpenReply) => {
      if ("want" in reply) {
        traceStep("data worker asked for the bytes");
        // The page reads a file whole faster than a worker does.
        readUrlBytes(this.url, 2).then(
          (bytes) => {
            traceStep("data bytes read");
            if (this.worker === worker) worker.postMessage({ op: "bytes", bytes }, [bytes]);
          },
          (e: unknown) =>
            this.worker === worker &&
            worker.postMessage({ op: "bytes", error: e instanceof Error ? e.message : String(e) }),
        );
        return true;
      }
      if (!("head" in reply)) return false;
      traceStep("data worker's first answer");
      onHead?.(reply.head);
      return true;
    };
    const opening = this.ask<OpenReply>(request, copy ? [copy] : [], early).then((reply) => {
      if ("error" in reply) throw new Error(reply.error || FALLBACK);
      if (!("kind" in reply)) throw new Error(FALLBACK);
      traceStep("data worker opened the file");
      if (reply.bytes) this.bytes = reply.bytes;
      return { kind: reply.kind, tables: reply.tables };
    });
    this.opening = opening;
    opening.catch(() => {
      if (this.opening === opening) this.end();
    });
    return opening;
  }

  /** The full count and first rows of table index; first rows read before go to onHead. */
  async table(index: number, onHead?: (head: SheetTable) => void): Promise<{ rows: number; table: SheetTable }> {
    await this.open();
    const early = (reply: TableReply) => {
      if (!("head" in reply)) return false;
      onHead?.(reply.head);
      return true;
    };
    const reply = await this.ask<TableReply>({ op: "table", index }, [], early);
    traceStep("data worker's first table");
    if ("error" in reply) throw new Error(reply.error || FALLBACK);
    if (!("rows" in reply)) throw new Error(FALLBACK);
    return reply;
  }

  /** Ends the worker when a request still runs; the next request starts afresh. */
  abandon(): void {
    if (this.running) this.end();
  }

  /** Ends the worker. */
  end(): void {
    this.running?.cancel();
    this.running = null;
    this.worker?.terminate();
    this.worker = null;
    this.opening = null;
  }
}
