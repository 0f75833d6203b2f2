// Lays out a Graphviz graph off the page thread: a large or hostile graph
// may take long, and the worker ends with its answer or when cancelled.
import { renderDot, type DotReply } from "./graphviz";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<string>) => void) | null;
  postMessage(reply: DotReply): void;
};

scope.onmessage = ({ data }) => {
  renderDot(data).then(
    (svg) => scope.postMessage({ svg }),
    (error: unknown) => scope.postMessage({ error: error instanceof Error ? error.message : String(error) }),
  );
};
