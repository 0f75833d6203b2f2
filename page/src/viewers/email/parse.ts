// Reads a message with postal-mime; the worker runs this off the page thread.
import type { Email } from "./message";

export type ParseReply = { email: Email } | { error: string };

export async function parseEmail(bytes: ArrayBuffer): Promise<Email> {
  const { default: PostalMime } = await import("postal-mime");
  return PostalMime.parse(bytes, { attachmentEncoding: "arraybuffer" });
}
