// Colours code off the page thread. Jobs carry ids; a cancel stops a job
// between slices, and every answer names the job it belongs to.
import { colourSlices, colourText, prepare } from "../viewers/host/colour/colour";
import type { ColourReply, ColourRequest } from "../viewers/host/colour/protocol";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ColourRequest>) => void) | null;
  postMessage(reply: ColourReply): void;
};
const cancelled = new Set<number>();

async function run(request: Extract<ColourRequest, { type: "lines" | "block" }>): Promise<ColourReply> {
  if (request.type === "block") {
    return { type: "block", id: request.id, html: await colourText(request.text, request.language, request.scheme) };
  }
  const coloured = await colourSlices(
    request.lines,
    request.language,
    request.scheme,
    () => cancelled.has(request.id),
    (from, html) => scope.postMessage({ type: "slice", id: request.id, from, html }),
  );
  return { type: "done", id: request.id, coloured };
}

scope.onmessage = ({ data }) => {
  if (data.type === "cancel") {
    cancelled.add(data.id);
    return;
  }
  if (data.type === "prepare") {
    // A failure shows again, and is reported, with the job itself.
    prepare(data.language, data.scheme).catch(() => {});
    return;
  }
  run(data)
    .catch((error: unknown): ColourReply => ({
      type: "error",
      id: data.id,
      message: String((error as Error)?.message ?? error),
    }))
    .then((reply) => {
      cancelled.delete(data.id);
      scope.postMessage(reply);
    });
};
