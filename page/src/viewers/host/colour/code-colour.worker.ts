// Colours code off the page thread. Jobs carry ids; a cancel stops a job
// between slices, and every answer names the job it belongs to.
import { grammars } from "./grammars";
import type { ColourReply, ColourRequest } from "./protocol";
import { themes } from "./themes";

// The tokenizer's code loads while the grammar and theme asked for early are
// fetched beside it: a worker's fetches wait for the page's thread, which is
// busy while a document opens, so every round of fetches costs.
const tokenizer = import("./colour");

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ColourRequest>) => void) | null;
  postMessage(reply: ColourReply): void;
};
const cancelled = new Set<number>();
// The languages and schemes warmed up once already ("language scheme").
const warmed = new Set<string>();
// Jobs received and not yet answered.
let running = 0;

// The reach of each running job that has one, and what wakes it when it moves.
const reaches = new Map<number, { upTo: number; wake?: () => void }>();

function wake(id: number) {
  const reach = reaches.get(id);
  reach?.wake?.();
  if (reach) reach.wake = undefined;
}

async function run(request: Extract<ColourRequest, { type: "lines" | "block" }>): Promise<ColourReply> {
  if (request.type === "block") {
    const { colourText } = await tokenizer;
    return { type: "block", id: request.id, html: await colourText(request.text, request.language, request.scheme) };
  }
  const { id, upTo } = request;
  const reach: { upTo: number; wake?: () => void } | undefined = upTo === undefined ? undefined : { upTo };
  if (reach) reaches.set(id, reach);
  try {
    const { colourSlices } = await tokenizer;
    const coloured = await colourSlices(
      request.lines,
      request.language,
      request.scheme,
      () => cancelled.has(id),
      (from, html) => scope.postMessage({ type: "slice", id, from, html }),
      reach && {
        upTo: () => reach.upTo,
        wait: () => new Promise<void>((resolve) => (reach.wake = resolve)),
      },
    );
    return { type: "done", id, coloured };
  } finally {
    reaches.delete(id);
  }
}

scope.onmessage = ({ data }) => {
  if (data.type === "cancel") {
    cancelled.add(data.id);
    wake(data.id);
    return;
  }
  if (data.type === "reach") {
    const reach = reaches.get(data.id);
    if (reach && data.upTo > reach.upTo) {
      reach.upTo = data.upTo;
      wake(data.id);
    }
    return;
  }
  if (data.type === "prepare") {
    // Asked early and again as the viewer mounts: the warm-up runs once.
    const key = `${data.language} ${data.scheme}`;
    if (warmed.has(key)) return;
    warmed.add(key);
    // A failure shows again, and is reported, with the job itself.
    grammars[data.language]?.().catch(() => {});
    themes[data.scheme]().catch(() => {});
    tokenizer.then(({ warm }) => warm(data.language, data.scheme, () => running > 0)).catch(() => warmed.delete(key));
    return;
  }
  if (data.type === "head") {
    // Late for a job already running, which colours its lines itself.
    if (running > 0) return;
    // A job of its own for the warm-up, which gives way to it.
    running++;
    tokenizer
      .then(({ colourHead }) => colourHead(data.lines, data.language, data.scheme))
      .catch(() => {})
      .finally(() => running--);
    return;
  }
  running++;
  run(data)
    .catch((error: unknown): ColourReply => ({
      type: "error",
      id: data.id,
      message: String((error as Error)?.message ?? error),
    }))
    .then((reply) => {
      running--;
      cancelled.delete(data.id);
      scope.postMessage(reply);
    });
};
