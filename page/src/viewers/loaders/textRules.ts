// A document's bytes to its text by the shell's rules for a text read: the
// same limit, the same test for text and the same decoding, with the same
// sentences.

/** The largest file read as text: 50 MB. */
export const TEXT_LIMIT = 50 * 1024 * 1024;
/** Bytes looked at for the text test. */
export const TEXT_PROBE = 8192;
export const TOO_BIG_TEXT = "This file is too big to show as text. The limit is 50 MB.";
export const NOT_TEXT = "This file does not look like text.";

/** The text, or the sentence it is refused with. */
export type TextAnswer = { text: string } | { refused: string };

/** A text worker's answer: `failed` when it could not read the file, which the shell is then asked for. */
export type TextReply = TextAnswer | { failed: string };

/** The refusal a file of `size` bytes starting with `head` gets before the rest is read, if any. */
export function refusalOf(size: number, head: Uint8Array): string | undefined {
  if (size > TEXT_LIMIT) return TOO_BIG_TEXT;
  if (head.subarray(0, TEXT_PROBE).includes(0)) return NOT_TEXT;
  return undefined;
}

/** The whole file's bytes as text: invalid sequences become U+FFFD, one leading byte-order mark is dropped. */
export function decodeText(bytes: Uint8Array): TextAnswer {
  const refused = refusalOf(bytes.length, bytes);
  if (refused !== undefined) return { refused };
  return { text: new TextDecoder("utf-8", { ignoreBOM: false }).decode(bytes) };
}
