// A long JSON document parsed off the page thread, long integers keeping their digits.
import { parseJsonWire, type JsonWire } from "../viewers/code/json";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ text: string }>) => void) | null;
  postMessage(reply: JsonWire): void;
};

scope.onmessage = ({ data }) => scope.postMessage(parseJsonWire(data.text));
