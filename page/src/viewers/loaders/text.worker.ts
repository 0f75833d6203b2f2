// A long text document read off the page thread: the worker reads the file
// range by range, judges and decodes it as the shell would, and hands over
// the text. A read that fails answers `failed`, and the page asks the shell.
// The first bytes are judged before the rest is asked.
import { rangedBytes, rangeSource } from "./rangedBytes";
import { decodeText, refusalOf, TEXT_PROBE, type TextReply } from "./textRules";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ url: string }>) => void) | null;
  postMessage(reply: TextReply): void;
};

async function read(url: string): Promise<TextReply> {
  const source = await rangeSource(url, { ahead: TEXT_PROBE });
  if (!source) return { failed: "no ranges" };
  const refused = refusalOf(source.size, await source.read(0, TEXT_PROBE));
  if (refused !== undefined) return { refused };
  // The rest a few ranges at a time: one answer of the whole holds the page
  // thread for seconds, ranges one by one take twice as long.
  return decodeText(new Uint8Array(await rangedBytes(url)));
}

scope.onmessage = async ({ data }) => {
  let reply: TextReply;
  try {
    reply = await read(data.url);
  } catch (e) {
    reply = { failed: String(e) };
  }
  scope.postMessage(reply);
};
