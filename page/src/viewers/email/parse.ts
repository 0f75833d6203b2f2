// Reads a message with postal-mime; the worker runs this off the page thread.
import { boundBody, type ShownEmail } from "./body";

export type ParseReply = { email: ShownEmail } | { error: string };

export async function parseEmail(bytes: ArrayBuffer): Promise<ShownEmail> {
  const { default: PostalMime } = await import("postal-mime");
  return boundBody(await PostalMime.parse(bytes, { attachmentEncoding: "arraybuffer" }));
}
