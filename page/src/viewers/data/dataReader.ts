// The page's side of the data worker: one worker per source, started again
// from the kept bytes after a request was abandoned.
import { oneShot, WORKER_TIME_LIMIT, type WorkerJob } from "../host";
import type { SheetTable } from "../host/sheet";
import type { DataRequest, OpenReply, TableReply } from "./protocol";
import type { DataTableEntry } from "./read";

export type DataWorkerFactory = () => Worker;

export const startDataWorker: DataWorkerFactory = () =>
  new Worker(new URL("../../workers/data.worker.ts", import.meta.url), { type: "module" });

export interface Opened {
  kind: string;
  tables: DataTableEntry[];
}

const FALLBACK = "Could not read this file.";

export class DataReader {
  private worker: Worker | null = null;
  private opening: Promise<Opened> | null = null;
  private running: WorkerJob<unknown> | null = null;

  constructor(
    private readonly bytes: ArrayBuffer,
    private readonly ext: string,
    private readonly create: DataWorkerFactory = startDataWorker,
    private readonly limit = WORKER_TIME_LIMIT,
  ) {}

  private ask<T>(request: DataRequest, transfer: Transferable[] = []): Promise<T> {
    const worker = this.worker!;
    const job = oneShot<T>(worker, request, transfer, { limit: this.limit, fallback: FALLBACK, keep: true });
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

  /** Opens the bytes (in a fresh worker when none runs). */
  open(): Promise<Opened> {
    if (this.opening) return this.opening;
    this.worker = this.create();
    const copy = this.bytes.slice(0);
    const opening = this.ask<OpenReply>({ op: "open", bytes: copy, ext: this.ext }, [copy]).then((reply) => {
      if ("error" in reply) throw new Error(reply.error || FALLBACK);
      return reply;
    });
    this.opening = opening;
    opening.catch(() => {
      if (this.opening === opening) this.end();
    });
    return opening;
  }

  /** The full count and first rows of table index. */
  async table(index: number): Promise<{ rows: number; table: SheetTable }> {
    await this.open();
    const reply = await this.ask<TableReply>({ op: "table", index });
    if ("error" in reply) throw new Error(reply.error || FALLBACK);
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
