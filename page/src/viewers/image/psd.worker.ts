// Reads and decodes a Photoshop document's flattened picture off the page
// thread and hands its pixels back. The header is read first, so a document
// too large to decode is refused before the rest of it is read.
import { readComposite, type Pixels, type PsdReply } from "./psd";
import { TOO_LARGE, psdFits } from "./psdHeader";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<string>) => void) | null;
  postMessage(reply: PsdReply, transfer: Transferable[]): void;
};

async function read(url: string, range?: string): Promise<Uint8Array> {
  const response = await fetch(url, { cache: "no-store", ...(range && { headers: { Range: range } }) });
  if (!response.ok) throw new Error(`Could not read the file (${response.status}).`);
  return new Uint8Array(await response.arrayBuffer());
}

/** The composite of the document at url; the header alone decides whether the rest is read. */
export async function decodeAt(url: string): Promise<Pixels> {
  if (!psdFits(await read(url, "bytes=0-25"))) throw new Error(TOO_LARGE);
  return readComposite(await read(url));
}

scope.onmessage = ({ data }) => {
  decodeAt(data).then(
    (pixels) => scope.postMessage({ pixels }, [pixels.data.buffer as ArrayBuffer]),
    // Read and decode failures read as the loaders' do; the size refusal is a sentence of its own.
    (error: unknown) =>
      scope.postMessage(
        { error: error instanceof Error && error.message === TOO_LARGE ? TOO_LARGE : String(error) },
        [],
      ),
  );
};
