// Finding a document's DOCTYPE and reading its internal subset, the way an
// XML parser reads them: quoted identifiers, comments and processing
// instructions are skipped whole, so a ">" or "]" inside them ends nothing.

export function skipSpace(text: string, at: number): number {
  while (at < text.length && " \t\r\n".includes(text[at])) at++;
  return at;
}

/** The index just past `close`, searching from `at`; the text's end when missing. */
export function past(text: string, at: number, close: string): number {
  const end = text.indexOf(close, at);
  return end === -1 ? text.length : end + close.length;
}

export interface Doctype {
  start: number;
  end: number;
  /** The internal subset, without its brackets; null when there is none. */
  subset: string | null;
}

/** Where the prolog's first declaration or element starts: past a mark, instructions, comments and space. */
export function prologStart(text: string): number {
  let at = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  for (;;) {
    at = skipSpace(text, at);
    if (text.startsWith("<?", at)) at = past(text, at, "?>");
    else if (text.startsWith("<!--", at)) at = past(text, at, "-->");
    else return at;
  }
}

/** The DOCTYPE before the root element, if any. */
export function findDoctype(text: string): Doctype | null {
  let at = prologStart(text);
  if (!text.startsWith("<!DOCTYPE", at)) return null;
  const start = at;
  at += 9;
  let subset: string | null = null;
  while (at < text.length) {
    const c = text[at];
    if (c === '"' || c === "'") at = past(text, at + 1, c);
    else if (c === "[") {
      const open = at + 1;
      at = subsetEnd(text, open);
      subset = text.slice(open, at);
      at++;
    } else if (c === ">") return { start, end: at + 1, subset };
    else at++;
  }
  return { start, end: text.length, subset };
}

/** Where the internal subset starting at `at` closes: its "]" outside quotes, comments and declarations. */
function subsetEnd(text: string, at: number): number {
  while (at < text.length) {
    if (text.startsWith("<!--", at)) at = past(text, at, "-->");
    else if (text.startsWith("<?", at)) at = past(text, at, "?>");
    else if (text[at] === '"' || text[at] === "'") at = past(text, at + 1, text[at]);
    else if (text[at] === "]") return at;
    else at++;
  }
  return at;
}

/** Whether an internal subset declares an entity (outside its comments, instructions and literals). */
export function declaresEntities(subset: string): boolean {
  let at = 0;
  while (at < subset.length) {
    if (subset.startsWith("<!--", at)) at = past(subset, at, "-->");
    else if (subset.startsWith("<?", at)) at = past(subset, at, "?>");
    else if (subset[at] === '"' || subset[at] === "'") at = past(subset, at + 1, subset[at]);
    else if (subset.startsWith("<!ENTITY", at)) return true;
    else at++;
  }
  return false;
}
