// One job in a worker of its own: the worker ends with its answer, or at once
// when the job is cancelled, so a hostile file cannot keep it busy.

export interface WorkerJob<T> {
  promise: Promise<T>;
  cancel(): void;
}

/** Posts message (handing over transfer) to worker; its first answer settles the job. */
export function oneShot<T>(worker: Worker, message: unknown, transfer: Transferable[] = []): WorkerJob<T> {
  let settle: ((finish: () => void) => void) | null = null;
  const promise = new Promise<T>((resolve, reject) => {
    settle = (finish) => {
      settle = null;
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      finish();
    };
    worker.onmessage = (event: MessageEvent<T>) => settle?.(() => resolve(event.data));
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault();
      settle?.(() => reject(new Error(event.message || "The worker stopped.")));
    };
  });
  worker.postMessage(message, transfer);
  return {
    promise,
    cancel: () => settle?.(() => undefined),
  };
}
