// Parses one message off the page thread: a message with thousands of parts
// takes long, and must not stall every pane.
import { parseEmail, type ParseReply } from "./parse";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArrayBuffer>) => void) | null;
  postMessage(reply: ParseReply): void;
};

scope.onmessage = ({ data }) => {
  parseEmail(data).then(
    (email) => scope.postMessage({ email }),
    (error: unknown) => scope.postMessage({ error: error instanceof Error ? error.message : String(error) }),
  );
};
