// The bound on a message's body: the page cleans and lays out the HTML in
// one go, so a body past this is cut before it is parsed there.
import type { Email } from "./message";

/** The most characters of a body that are shown. */
export const MAX_BODY_CHARS = 4 * 1024 * 1024;
export const BODY_CUT = "This message is long, so only its first 4 MB is shown.";

export interface ShownEmail extends Email {
  /** Whether the body was cut at the bound. */
  bodyCut?: boolean;
}

function cut(text: string | undefined, max: number): string | undefined {
  if (text === undefined || text.length <= max) return text;
  // Never half of a surrogate pair.
  const end = /[\ud800-\udbff]/.test(text[max - 1]) ? max - 1 : max;
  return text.slice(0, end);
}

/** The email with its HTML and text bodies cut to max characters each. */
export function boundBody(email: Email, max = MAX_BODY_CHARS): ShownEmail {
  const html = cut(email.html, max);
  const text = cut(email.text, max);
  if (html === email.html && text === email.text) return email;
  return { ...email, html, text, bodyCut: true };
}
