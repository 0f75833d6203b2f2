// How much of a long document the paged viewers build, and the sentence
// that stands for the rest.
import { formatCount } from "../../format";

/** The most paragraphs a paged document is built with, some hundred and fifty pages: built and laid out in about a second. */
export const PAGED_PARAGRAPH_LIMIT = 5_000;

/** The sentence under the last paragraph built when there are more. */
export function restNote(doc: Document = document, limit = PAGED_PARAGRAPH_LIMIT): HTMLElement {
  const note = doc.createElement("p");
  note.className = "paged-rest";
  note.textContent = `Only the first ${formatCount(limit, "paragraph")} of this document are shown.`;
  return note;
}
