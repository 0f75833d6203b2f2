// Graphviz through viz.js. It needs no DOM, so it runs in a worker.
import { instance } from "@viz-js/viz";

/** The graph drawn as SVG text; fails with Graphviz's own messages. */
export async function renderDot(text: string): Promise<string> {
  const viz = await instance();
  const result = viz.render(text, { format: "svg" });
  if (result.status === "success") return result.output;
  const messages = result.errors.map((e) => e.message.trim()).filter(Boolean);
  throw new Error(messages.length > 0 ? messages.join(" ") : "Graphviz could not draw this graph.");
}

export type DotReply = { svg: string } | { error: string };
