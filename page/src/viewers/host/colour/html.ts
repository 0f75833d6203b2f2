// The markup of code lines. Text is always escaped, and only colours that
// are plainly hexadecimal reach a style attribute.

export interface Token {
  content: string;
  color?: string;
  fontStyle?: number;
}

/** Splits at LF or CR LF; a final line break adds no empty line. */
export function splitLines(text: string): string[] {
  const lines = text.split(/\r?\n/);
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>]/g, (c) => (c === "&" ? "&amp;" : c === "<" ? "&lt;" : "&gt;"));
}

// Marks, embeddings, overrides and isolates: invisible, yet they reorder
// what the reader sees around them.
const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/**
 * Source text as markup: escaped, and each bidirectional control shown by
 * its code point in an isolated span, where it still copies but reorders
 * nothing outside it.
 */
export function sourceHtml(text: string): string {
  return escapeHtml(text).replace(BIDI_CONTROLS, (c) => {
    const point = "U+" + c.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0");
    return `<span class="code-bidi" data-cp="${point}">${c}</span>`;
  });
}

const hexColour = /^#[0-9a-f]{3,8}$/i;

/** The inline style of a token, "" when it has none. */
function tokenStyle(token: Token): string {
  let style = "";
  if (token.color && hexColour.test(token.color)) style += `color:${token.color};`;
  const bits = token.fontStyle ?? 0;
  if (bits & 1) style += "font-style:italic;";
  if (bits & 2) style += "font-weight:600;";
  if (bits & 12) {
    style += "text-decoration:" + (bits & 4 ? "underline" : "") + (bits & 8 ? " line-through" : "");
    style += ";";
  }
  return style;
}

/** A line's tokens as markup: each styled token in a span, others as bare text. */
export function tokensHtml(tokens: readonly Token[]): string {
  let html = "";
  for (const token of tokens) {
    const text = sourceHtml(token.content);
    const style = tokenStyle(token);
    html += style ? `<span style="${style}">${text}</span>` : text;
  }
  return html;
}

/** One numbered line block around content that is already markup; n 0 for a row that goes on with a cut line. */
export function lineHtml(n: number, content: string): string {
  const row = n === 0 ? `<div class="code-line code-cont">` : `<div class="code-line" data-n="${n}">`;
  return `${row}<span class="code-src">${content}</span></div>`;
}

/** Plain line blocks for rows[from, to), numbered from from + 1 or by their numbers. */
export function plainHtml(rows: readonly string[], from: number, to: number, numbers?: Int32Array): string {
  let html = "";
  for (let i = from; i < to; i++) html += lineHtml(numbers ? numbers[i] : i + 1, sourceHtml(rows[i]));
  return html;
}
