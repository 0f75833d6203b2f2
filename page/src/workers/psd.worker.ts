// Decodes a Photoshop document's flattened picture off the page thread and
// hands its pixels back.
import { readComposite, type Pixels } from "../viewers/image/psd";

export type PsdReply = { pixels: Pixels } | { error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArrayBuffer>) => void) | null;
  postMessage(reply: PsdReply, transfer: Transferable[]): void;
};

scope.onmessage = ({ data }) => {
  try {
    const pixels = readComposite(new Uint8Array(data));
    scope.postMessage({ pixels }, [pixels.data.buffer as ArrayBuffer]);
  } catch (error) {
    scope.postMessage({ error: error instanceof Error ? error.message : String(error) }, []);
  }
};
