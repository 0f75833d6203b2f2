// Parses Markdown off the page thread into parts; the page cleans them, which
// needs a DOM, and inserts them part by part.
import { MarkdownRefused, NOT_RENDERED, partsBounded } from "../host/markdown/parse";
import type { ParseReply, ParseRequest } from "./offPage";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ParseRequest>) => void) | null;
  postMessage(reply: ParseReply): void;
};

scope.onmessage = ({ data }) => {
  try {
    scope.postMessage({ id: data.id, parts: partsBounded(data.text) });
  } catch (error) {
    scope.postMessage({ id: data.id, refused: error instanceof MarkdownRefused ? error.message : NOT_RENDERED });
  }
};
