// Marks, embeddings, overrides and isolates: invisible, yet they reorder
// what follows them, so "a\u202Efdp.txt" would read as "atxt.pdf".
const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** A name or path as the program shows it: each bidirectional control as a visible "<U+XXXX>". */
export function shownName(text: string): string {
  return text.replace(BIDI_CONTROLS, (c) => `<U+${c.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0")}>`);
}
