// A long JSON document parsed off the page thread and kept here: the page
// gets the first parts of the tree, then the children of each branch it
// unfolds, long integers keeping their digits.
import { countLines } from "../host/text/counts";
import { parseJsonText } from "./json";
import { childrenWire, type JsonReply, type JsonRequest, toWire, valueAt } from "./jsonParts";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<JsonRequest>) => void) | null;
  postMessage(reply: JsonReply): void;
};

let root: unknown;

scope.onmessage = ({ data }) => {
  if (typeof data === "string") {
    const lines = countLines(data);
    const parsed = parseJsonText(data);
    if (!parsed.ok) return scope.postMessage({ ...parsed, lines });
    root = parsed.value;
    return scope.postMessage({ ok: true, root: toWire(root, [], 0), lines });
  }
  const branch = valueAt(root, data.path);
  const children =
    branch !== null && typeof branch === "object"
      ? childrenWire(branch, data.path, data.from, data.to, data.depth)
      : [];
  scope.postMessage({ id: data.id, children });
};
