// A long XML text cut before it is parsed: a string scan counts the elements
// a viewer draws and ends the text before the first one past its limit,
// closing the elements still open, so the parser never builds the rest.
// Comments, CDATA, instructions, the DOCTYPE and quoted attribute values
// are skipped whole; any text that does not scan cleanly is left uncut.
import { findDoctype } from "./doctype";

export interface XmlCut {
  text: string;
  /** Whether elements were left out. */
  cut: boolean;
  /** How many of the counted elements the whole text holds (inside `within`); -1 when it did not scan. */
  count: number;
}

/**
 * The text up to its `most`-th element named one of `names` (counted inside
 * the first `within` element when given), with the open elements closed.
 */
export function cutXmlElements(text: string, names: ReadonlySet<string>, most: number, within?: string): XmlCut {
  const whole = (count: number): XmlCut => ({ text, cut: false, count });
  const open: string[] = [];
  let scope = within === undefined ? 0 : -1;
  let count = 0;
  let cutAt = -1;
  let closing = "";
  let at = findDoctype(text)?.end ?? 0;
  for (;;) {
    at = text.indexOf("<", at);
    if (at < 0) break;
    if (text.startsWith("<!--", at)) at = skipPast(text, at + 4, "-->");
    else if (text.startsWith("<![CDATA[", at)) at = skipPast(text, at + 9, "]]>");
    else if (text.startsWith("<?", at)) at = skipPast(text, at + 2, "?>");
    else if (text.startsWith("<!", at)) return whole(-1);
    else if (text[at + 1] === "/") {
      const end = text.indexOf(">", at);
      if (end < 0) return whole(-1);
      const name = text.slice(at + 2, end).trim();
      if (open.pop() !== name) return whole(-1);
      if (scope === open.length) break;
      at = end + 1;
    } else {
      const end = tagEnd(text, at);
      if (end < 0) return whole(-1);
      const name = tagName(text, at + 1);
      if (!name) return whole(-1);
      if (scope >= 0 && names.has(name)) {
        count++;
        if (count === most + 1) {
          cutAt = at;
          closing = open
            .map((n) => `</${n}>`)
            .reverse()
            .join("");
        }
      }
      const empty = text[end - 1] === "/";
      if (scope < 0 && name === within) scope = open.length;
      if (!empty) open.push(name);
      else if (scope === open.length) break;
      at = end + 1;
    }
    if (at < 0) return whole(-1);
  }
  if (cutAt < 0) return whole(count);
  return { text: text.slice(0, cutAt) + closing, cut: true, count };
}

/** Just past close, searching from at; -1 when it is missing. */
function skipPast(text: string, at: number, close: string): number {
  const end = text.indexOf(close, at);
  return end < 0 ? -1 : end + close.length;
}

/** The index of a start tag's ">", quoted attribute values skipped; -1 when it does not end. */
function tagEnd(text: string, at: number): number {
  for (let i = at + 1; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x3e) return i;
    if (c === 0x22 || c === 0x27) {
      i = text.indexOf(text[i], i + 1);
      if (i < 0) return -1;
    } else if (c === 0x3c) return -1;
  }
  return -1;
}

function tagName(text: string, at: number): string {
  let end = at;
  while (end < text.length && !" \t\r\n/>".includes(text[end])) end++;
  return text.slice(at, end);
}
