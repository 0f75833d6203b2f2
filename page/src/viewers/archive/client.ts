// The page's side of the archive worker: one worker per archive document.
import type { ArchiveEntry, ArchiveKind } from "./entries";
import type { ArchiveReply, ArchiveRequest } from "./serve";

export interface Listed {
  kind: ArchiveKind;
  entries: ArchiveEntry[];
}

export interface ArchiveClient {
  listing: Promise<Listed>;
  read(path: string): Promise<Uint8Array>;
  /** Ends the worker; what is pending never settles. */
  close(): void;
}

/** Opens a copy of bytes in a worker of its own. */
export function openInWorker(bytes: ArrayBuffer, ext: string, name: string): ArchiveClient {
  const worker = new Worker(new URL("./archive.worker.ts", import.meta.url), { type: "module" });
  const pending = new Map<number, { resolve: (b: Uint8Array) => void; reject: (e: Error) => void }>();
  let nextId = 0;
  let listed: { resolve: (l: Listed) => void; reject: (e: Error) => void } | undefined;
  const listing = new Promise<Listed>((resolve, reject) => (listed = { resolve, reject }));
  const post = (request: ArchiveRequest, transfer: Transferable[] = []) => worker.postMessage(request, transfer);

  worker.onmessage = ({ data }: MessageEvent<ArchiveReply>) => {
    if (data.type === "listing") listed?.resolve({ kind: data.kind, entries: data.entries });
    else if (data.type === "failed") listed?.reject(new Error(data.error));
    else {
      const job = pending.get(data.id);
      pending.delete(data.id);
      if (data.type === "member") job?.resolve(data.bytes);
      else job?.reject(new Error(data.error));
    }
  };
  worker.onerror = (event: ErrorEvent) => {
    event.preventDefault();
    const error = new Error(event.message || "The worker stopped.");
    listed?.reject(error);
    for (const job of pending.values()) job.reject(error);
    pending.clear();
  };
  const copy = bytes.slice(0);
  post({ type: "open", bytes: copy, ext, name }, [copy]);

  return {
    listing,
    read(path) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        post({ type: "read", id, path });
      });
    },
    close() {
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      pending.clear();
    },
  };
}
