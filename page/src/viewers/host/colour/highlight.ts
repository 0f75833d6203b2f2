// The page side of colouring. One page-wide Highlighter owns a module worker
// that tokenizes; the page only swaps finished markup in.
import { useEffect, useState, type RefObject } from "react";
import { fenceLanguage } from "./languages";
import { COLOUR_LIMIT, FIRST_SLICE, type ColourReply, type ColourRequest, type Scheme } from "./protocol";

export { fenceLanguage, languageFor } from "./languages";
export { COLOUR_LIMIT, type Scheme } from "./protocol";

interface Job {
  onSlice?: (from: number, html: string[]) => void;
  resolve: (reply: ColourReply) => void;
  reject: (error: Error) => void;
}

type Start = () => Worker;

/** How far a run colours: the lines before upTo, which onMove tells of as it grows. */
export interface ColourReach {
  readonly upTo: number;
  /** Calls back with each larger upTo; answers the end of the watch. */
  watch(onMove: (upTo: number) => void): () => void;
}

const startWorker: Start = () => new Worker(new URL("./code-colour.worker.ts", import.meta.url), { type: "module" });

class Highlighter {
  private worker: Worker | undefined;
  private nextId = 1;
  private readonly jobs = new Map<number, Job>();

  constructor(private readonly start: Start = startWorker) {}

  /**
   * Line markup of all lines, coloured in slices handed to onSlice as they
   * come (with a reach, only as far as it goes); undefined without a grammar
   * or when aborted.
   */
  async colourLines(
    lines: string[],
    language: string,
    scheme: Scheme,
    signal?: AbortSignal,
    onSlice?: (from: number, html: string[]) => void,
    reach?: ColourReach,
  ): Promise<string[] | undefined> {
    if (signal?.aborted) return undefined;
    const all: string[] = [];
    const id = this.nextId++;
    const abort = () => this.cancel(id);
    signal?.addEventListener("abort", abort);
    const unwatch = reach?.watch((upTo) =>
      this.worker?.postMessage({ type: "reach", id, upTo } satisfies ColourRequest),
    );
    try {
      const request: ColourRequest = { type: "lines", id, lines, language, scheme, upTo: reach?.upTo };
      const reply = await this.post(request, (from, html) => {
        for (let i = 0; i < html.length; i++) all[from + i] = html[i];
        onSlice?.(from, html);
      });
      return reply.type === "done" && reply.coloured && !signal?.aborted ? all : undefined;
    } finally {
      unwatch?.();
      signal?.removeEventListener("abort", abort);
    }
  }

  /** Starts loading what colouring this language in this scheme needs, ahead of the job. */
  prepare(language: string, scheme: Scheme): void {
    this.ensureWorker().postMessage({ type: "prepare", language, scheme } satisfies ColourRequest);
  }

  /** Hands the first lines of a text about to be coloured to the worker, which colours their slice ahead. */
  prepareHead(lines: string[], language: string, scheme: Scheme): void {
    this.ensureWorker().postMessage({ type: "head", language, scheme, lines } satisfies ColourRequest);
  }

  /** A code block's coloured contents, or undefined without a grammar or over the size limit. */
  async colourBlock(text: string, language: string, scheme: Scheme): Promise<string | undefined> {
    if (text.length > COLOUR_LIMIT) return undefined;
    const reply = await this.post({ type: "block", id: this.nextId++, text, language, scheme });
    return reply.type === "block" ? reply.html : undefined;
  }

  private cancel(id: number) {
    const job = this.jobs.get(id);
    if (!job) return;
    this.jobs.delete(id);
    this.worker?.postMessage({ type: "cancel", id } satisfies ColourRequest);
    job.resolve({ type: "done", id, coloured: false });
  }

  private post(request: ColourRequest & { id: number }, onSlice?: Job["onSlice"]): Promise<ColourReply> {
    return new Promise((resolve, reject) => {
      const worker = this.ensureWorker();
      this.jobs.set(request.id, { onSlice, resolve, reject });
      worker.postMessage(request);
    });
  }

  private ensureWorker(): Worker {
    if (this.worker) return this.worker;
    const worker = this.start();
    worker.onmessage = (event: MessageEvent<ColourReply>) => this.receive(event.data);
    worker.onerror = (event) => {
      // Everything running fails; the next job starts a fresh worker.
      event.preventDefault?.();
      worker.terminate();
      if (this.worker === worker) this.worker = undefined;
      const jobs = [...this.jobs.values()];
      this.jobs.clear();
      const message = (event as ErrorEvent).message || "The colouring worker stopped.";
      for (const job of jobs) job.reject(new Error(message));
    };
    this.worker = worker;
    return worker;
  }

  private receive(reply: ColourReply) {
    const job = this.jobs.get(reply.id);
    if (!job) return; // a job that was cancelled or has ended
    if (reply.type === "slice") {
      job.onSlice?.(reply.from, reply.html);
      return;
    }
    this.jobs.delete(reply.id);
    if (reply.type === "error") job.reject(new Error(reply.message));
    else job.resolve(reply);
  }
}

let shared: Highlighter | undefined;

/** The page-wide highlighter, made on first use. */
export function highlighter(): Highlighter {
  shared ??= new Highlighter();
  return shared;
}

/** Line markup of all lines, coloured (with a reach, as far as it goes); undefined without a grammar or when aborted. */
export function colourLines(
  lines: string[],
  language: string,
  scheme: Scheme,
  signal?: AbortSignal,
  onSlice?: (from: number, html: string[]) => void,
  reach?: ColourReach,
): Promise<string[] | undefined> {
  return highlighter().colourLines(lines, language, scheme, signal, onSlice, reach);
}

/** Starts the worker and its loads for a language while the text is still being read. */
export function prepareColours(language: string, scheme: Scheme): void {
  highlighter().prepare(language, scheme);
}

/** Colours the first slice of a text ahead of its run, from its first lines (see prepareColours). */
export function prepareColourHead(lines: string[], language: string, scheme: Scheme): void {
  highlighter().prepareHead(lines.slice(0, FIRST_SLICE), language, scheme);
}

/**
 * The coloured contents of a code block (token spans, lines joined with LF),
 * or undefined when the language has no grammar or the text is over the limit.
 */
function colourBlock(text: string, language: string, scheme: Scheme): Promise<string | undefined> {
  return highlighter().colourBlock(text, language, scheme);
}

/** The page's colour scheme now. */
export function colourScheme(): Scheme {
  return document.documentElement.getAttribute("data-theme") === "dark" ? "dark" : "light";
}

/** The page's colour scheme, following the root's data-theme as it changes. */
export function useColourScheme(): Scheme {
  const [scheme, setScheme] = useState(colourScheme);
  useEffect(() => {
    const observer = new MutationObserver(() => setScheme(colourScheme()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
    setScheme(colourScheme());
    return () => observer.disconnect();
  }, []);
  return scheme;
}

/** The fence language of a `pre > code` element's "language-" class, or undefined. */
function blockLanguage(code: Element): string | undefined {
  for (const name of code.classList) {
    if (name.startsWith("language-")) return fenceLanguage(name.slice("language-".length));
  }
  return undefined;
}

const CODE_BLOCK = "pre > code[class*='language-']";

/**
 * Colours `pre > code.language-…` blocks once they come within a screen of
 * the view of their scroll container, each block once; blocks without a
 * known language stay plain. Without IntersectionObserver every block is
 * coloured as it is added.
 */
export class NearViewColouring {
  private readonly observer: IntersectionObserver | undefined;
  private live = true;

  constructor(
    private readonly scheme: Scheme,
    scroller: Element | null,
  ) {
    if (typeof IntersectionObserver === "undefined") return;
    this.observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          this.observer!.unobserve(entry.target);
          this.colour(entry.target);
        }
      },
      { root: scroller, rootMargin: "100% 0px" },
    );
  }

  /** Takes in the code blocks among and under these nodes. */
  add(nodes: Iterable<Node>): void {
    for (const node of nodes) {
      if (!(node instanceof Element)) continue;
      const blocks = node.matches(CODE_BLOCK) ? [node] : node.querySelectorAll(CODE_BLOCK);
      for (const code of blocks) {
        if (!blockLanguage(code)) continue;
        if (this.observer) this.observer.observe(code);
        else this.colour(code);
      }
    }
  }

  /** Stops colouring; answers still on their way are dropped. */
  stop(): void {
    this.live = false;
    this.observer?.disconnect();
  }

  private colour(code: Element) {
    colourBlock(code.textContent ?? "", blockLanguage(code)!, this.scheme).then(
      (coloured) => {
        if (this.live && coloured !== undefined) code.innerHTML = coloured;
      },
      (error: unknown) => console.warn("Could not colour a code block", error),
    );
  }
}

/**
 * Colours every `pre > code.language-…` block inside the container after each
 * render with new html or a new scheme. Blocks without a known language stay plain.
 */
export function useCodeBlockColouring(containerRef: RefObject<HTMLElement | null>, html: string): void {
  const scheme = useColourScheme();
  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    let current = true;
    for (const code of container.querySelectorAll("pre > code[class*='language-']")) {
      const language = blockLanguage(code);
      if (!language) continue;
      colourBlock(code.textContent ?? "", language, scheme).then(
        (coloured) => {
          if (current && coloured !== undefined) code.innerHTML = coloured;
        },
        (error: unknown) => console.warn("Could not colour a code block", error),
      );
    }
    return () => {
      current = false;
    };
  }, [containerRef, html, scheme]);
}
