// One job in a worker of its own: the worker ends with its answer, or at once
// when the job is cancelled, so a hostile file cannot keep it busy.
import { TIME_LIMIT_TEXT, WORKER_TIME_LIMIT } from "./timeLimit";

export interface WorkerJob<T> {
  promise: Promise<T>;
  cancel(): void;
}

export interface JobOptions<T = unknown> {
  /** Milliseconds before the worker is ended and the job fails with `timeout`. */
  limit?: number;
  timeout?: string;
  /** The failure of an error event without a message. */
  fallback?: string;
  /** Leave the worker running after its answer (it takes more requests). */
  keep?: boolean;
  /** Takes the answers that come before the last: true when it took this one. */
  partial?: (answer: T) => boolean;
}

export { WORKER_TIME_LIMIT, TIME_LIMIT_TEXT };

/** Posts message (handing over transfer) to worker; its first answer settles the job. */
export function oneShot<T>(
  worker: Worker,
  message: unknown,
  transfer: Transferable[] = [],
  options: JobOptions<T> = {},
): WorkerJob<T> {
  const { limit, timeout = TIME_LIMIT_TEXT, fallback = "The worker stopped.", keep = false, partial } = options;
  let settle: ((finish: () => void, end: boolean) => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const promise = new Promise<T>((resolve, reject) => {
    settle = (finish, end) => {
      settle = null;
      clearTimeout(timer);
      worker.onmessage = null;
      worker.onerror = null;
      worker.onmessageerror = null;
      if (end) worker.terminate();
      finish();
    };
    worker.onmessage = (event: MessageEvent<T>) => {
      if (!partial?.(event.data)) settle?.(() => resolve(event.data), !keep);
    };
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault();
      settle?.(() => reject(new Error(event.message || fallback)), true);
    };
    worker.onmessageerror = () => settle?.(() => reject(new Error(fallback)), true);
    if (limit !== undefined) timer = setTimeout(() => settle?.(() => reject(new Error(timeout)), true), limit);
  });
  worker.postMessage(message, transfer);
  return {
    promise,
    cancel: () => settle?.(() => undefined, true),
  };
}
