// Parses Markdown off the page thread; the page cleans the HTML, which needs a DOM.
import { parseMarkdown } from "../viewers/markdown/parse";
import type { ParseReply, ParseRequest } from "../viewers/markdown/offPage";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ParseRequest>) => void) | null;
  postMessage(reply: ParseReply): void;
};

scope.onmessage = ({ data }) => {
  try {
    scope.postMessage({ id: data.id, html: parseMarkdown(data.text) });
  } catch (error) {
    scope.postMessage({ id: data.id, error: String((error as Error)?.message ?? error) });
  }
};
