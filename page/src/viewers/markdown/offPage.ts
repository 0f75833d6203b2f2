// Long Markdown texts are parsed in a module worker, so the page stays
// responsive meanwhile; shorter ones, and every text when no worker can run,
// on the page.
import { MarkdownRefused, partsBounded } from "../host/markdown/parse";

/** Texts longer than this are parsed in the worker. */
export const OFF_PAGE_FROM = 50_000;

export interface ParseRequest {
  id: number;
  text: string;
}

/** The HTML in parts (see partsBounded), or the viewer's own sentence for a text it does not render. */
export type ParseReply = { id: number; parts: string[] } | { id: number; refused: string };

interface Job {
  resolve: (parts: string[]) => void;
  reject: (error: Error) => void;
}

let worker: Worker | undefined;
let nextId = 1;
const jobs = new Map<number, Job>();

function ensureWorker(): Worker {
  if (worker) return worker;
  const started = new Worker(new URL("./markdown.worker.ts", import.meta.url), { type: "module" });
  started.onmessage = ({ data }: MessageEvent<ParseReply>) => {
    const job = jobs.get(data.id);
    if (!job) return;
    jobs.delete(data.id);
    if ("parts" in data) job.resolve(data.parts);
    else job.reject(new MarkdownRefused(data.refused));
  };
  started.onerror = (event) => {
    // Everything waiting fails; the next text starts a fresh worker.
    event.preventDefault?.();
    started.terminate();
    if (worker === started) worker = undefined;
    const waiting = [...jobs.values()];
    jobs.clear();
    for (const job of waiting) job.reject(new Error((event as ErrorEvent).message || "The Markdown worker stopped."));
  };
  worker = started;
  return started;
}

/** Whether this text is parsed in the worker. */
export function parsesOffPage(text: string): boolean {
  return text.length > OFF_PAGE_FROM && typeof Worker !== "undefined";
}

/**
 * The uncleaned HTML of the text in parts, from the worker; on the page when
 * the worker cannot run. Rejects with MarkdownRefused for a text not rendered.
 */
export function parseOffPage(text: string): Promise<string[]> {
  let started: Worker;
  try {
    started = ensureWorker();
  } catch {
    return Promise.resolve().then(() => partsBounded(text));
  }
  const id = nextId++;
  return new Promise<string[]>((resolve, reject) => {
    jobs.set(id, { resolve, reject });
    started.postMessage({ id, text } satisfies ParseRequest);
  }).catch((error: unknown) => {
    if (error instanceof MarkdownRefused) throw error;
    console.warn("Could not parse the Markdown off the page", error);
    return partsBounded(text);
  });
}
