// A parsed message as the viewer shows it: address and date lines, and
// which attachments are listed and under what name they are saved.
import type { Address, Attachment, Email } from "postal-mime";

export type { Attachment, Email };

/** Addresses as one line: groups by their members, "Name <address>" or whichever is there. */
export function formatAddresses(value: Address | Address[] | undefined): string {
  const list = value === undefined ? [] : Array.isArray(value) ? value : [value];
  return list
    .flatMap((a) => (a.group ? a.group : [a]))
    .map(({ name, address }) => (name && address ? `${name} <${address}>` : name || address || ""))
    .filter(Boolean)
    .join(", ");
}

/** The date in the user's words; text that is no date stands as it is. */
export function dateLine(
  date: string | undefined,
  format = new Intl.DateTimeFormat(undefined, { dateStyle: "full", timeStyle: "short" }),
): string {
  if (!date) return "";
  const time = new Date(date);
  return Number.isNaN(time.getTime()) ? date : format.format(time);
}

/** Attachments with a button: not the pictures the body shows in place. */
export function listedAttachments(email: Pick<Email, "attachments">): Attachment[] {
  return email.attachments.filter((a) => !(a.related && a.contentId));
}

/** The button's label: the file name, else the type. */
export const attachmentLabel = (a: Attachment) => a.filename || a.mimeType;

/** The name an attachment is saved under. */
export function attachmentName(a: Attachment): string {
  if (a.filename) return a.filename;
  if (a.mimeType === "message/rfc822") return "attachment.eml";
  const slash = a.mimeType.indexOf("/");
  return `attachment.${slash === -1 ? "bin" : a.mimeType.slice(slash + 1)}`;
}

/** The attachment's bytes; only text content is encoded. */
export function attachmentBytes(a: Attachment): ArrayBuffer | Uint8Array {
  if (typeof a.content === "string") return new TextEncoder().encode(a.content);
  return a.content;
}

/** Its size for the button, when the content is bytes. */
export function attachmentSize(a: Attachment): number | undefined {
  return typeof a.content === "string" ? undefined : a.content.byteLength;
}

/** A Content-ID as cid: addresses name it: without its angle brackets. */
export const bareContentId = (id: string) => id.replace(/^</, "").replace(/>$/, "");
