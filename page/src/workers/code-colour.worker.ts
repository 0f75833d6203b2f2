// Colours code off the page thread. Jobs carry ids; a cancel stops a job
// between slices, and every answer names the job it belongs to.
import { colourSlices, colourText, warm } from "../viewers/host/colour/colour";
import type { ColourReply, ColourRequest } from "../viewers/host/colour/protocol";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ColourRequest>) => void) | null;
  postMessage(reply: ColourReply): void;
};
const cancelled = new Set<number>();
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
    return { type: "block", id: request.id, html: await colourText(request.text, request.language, request.scheme) };
  }
  const { id, upTo } = request;
  const reach: { upTo: number; wake?: () => void } | undefined = upTo === undefined ? undefined : { upTo };
  if (reach) reaches.set(id, reach);
  try {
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
    // A failure shows again, and is reported, with the job itself.
    warm(data.language, data.scheme, () => running > 0).catch(() => {});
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
