// Parses Markdown off the page thread; the page cleans the HTML, which needs a DOM.
import { MarkdownRefused, NOT_RENDERED, parseBounded } from "../viewers/host/markdown/parse";
import type { ParseReply, ParseRequest } from "../viewers/markdown/offPage";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ParseRequest>) => void) | null;
  postMessage(reply: ParseReply): void;
};

scope.onmessage = ({ data }) => {
  try {
    scope.postMessage({ id: data.id, html: parseBounded(data.text) });
  } catch (error) {
    scope.postMessage({ id: data.id, refused: error instanceof MarkdownRefused ? error.message : NOT_RENDERED });
  }
};
