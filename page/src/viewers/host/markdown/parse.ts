// Markdown to raw HTML with marked: GitHub-flavoured, headings carrying their
// slug for the cleaning step. Needs no DOM, so it also runs in a worker.
import { Marked, type Token, type Tokens } from "marked";
import { anchorBlockRules } from "./anchoredRules";
import { nestingRefusal } from "./nesting";
import { createSlugger } from "./slug";

anchorBlockRules();

/** Where a heading's slug waits until cleaning has run. */
export const SLUG_ATTRIBUTE = "data-kv-slug";

let slug: (text: string) => string = createSlugger();

const marked = new Marked({
  gfm: true,
  breaks: false,
  async: false,
  renderer: {
    heading({ tokens, depth, text }: Tokens.Heading) {
      const inline = this.parser.parseInline(tokens);
      return `<h${depth} ${SLUG_ATTRIBUTE}="${escapeAttribute(slug(text))}">${inline}</h${depth}>\n`;
    },
  },
});

function escapeAttribute(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

/** The uncleaned HTML of a Markdown text, with slugs unique within it. */
export function parseMarkdown(text: string): string {
  slug = createSlugger();
  return marked.parse(text) as string;
}

/** Source characters of the first part, about a screen and more of text. */
export const FIRST_PART = 6_000;
/** Source characters of each later part. */
export const PART = 6_000;
/** How far the opening part may reach. */
export const OPENING_REACH = 8 * FIRST_PART;

// Elements that never hold others, so an unclosed one opens nothing.
const voidTags = new Set([
  "area",
  "br",
  "col",
  "embed",
  "hr",
  "img",
  "input",
  "link",
  "meta",
  "source",
  "track",
  "wbr",
]);
// A tag ends at the first ">" and holds no "<", so each character is looked
// at once.
const tagPattern = /<(\/?)([a-zA-Z][\w-]*)[^<>]*?(\/?)>/g;

function withoutComments(html: string): string {
  let out = "";
  let at = 0;
  for (let open = html.indexOf("<!--"); open >= 0; open = html.indexOf("<!--", at)) {
    out += html.slice(at, open);
    const close = html.indexOf("-->", open + 4);
    if (close < 0) return out;
    at = close + 3;
  }
  return out + html.slice(at);
}

/** How many elements the raw HTML opens and leaves open (negative when it closes more). */
export function openedElements(html: string): number {
  let open = 0;
  for (const [, closing, name, selfClosing] of withoutComments(html).matchAll(tagPattern)) {
    if (selfClosing || voidTags.has(name.toLowerCase())) continue;
    open += closing ? -1 : 1;
  }
  return open;
}

const fence = /^ {0,3}(`{3,}|~{3,})/;
const atxHeading = /^#{1,6}(?:[ \t]|$)/;

/**
 * Where the opening part of a text ends: at the start of the first heading
 * line, at least FIRST_PART characters in, that follows a blank line outside
 * fenced code; undefined when none comes within OPENING_REACH. Such a
 * heading ends whatever block came before it, except raw HTML that runs on.
 */
export function openingEnd(text: string): number | undefined {
  let inFence: string | undefined;
  let blank = true;
  for (let start = 0; start < text.length && start < OPENING_REACH;) {
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    const line = text.slice(start, end);
    const open = fence.exec(line);
    if (inFence !== undefined) {
      if (open && open[1][0] === inFence[0] && open[1].length >= inFence.length && line.trim() === open[1]) {
        inFence = undefined;
      }
    } else if (open) {
      inFence = open[1];
    } else if (blank && start >= FIRST_PART && atxHeading.test(line)) {
      return start;
    }
    blank = inFence === undefined && line.trim() === "";
    start = end + 1;
  }
  return undefined;
}

/**
 * The HTML of a text's opening, parsed on its own so it can show before the
 * whole text is parsed; undefined for a text without one (see openingEnd).
 * Line ends must be LF. It is what parseParts(text, end) makes for its first
 * part unless something later changes it (a reference defined further on,
 * raw HTML that runs over the end).
 */
export function parseOpening(text: string): { html: string; end: number } | undefined {
  const end = openingEnd(text);
  if (end === undefined) return undefined;
  slug = createSlugger();
  return { html: marked.parser(marked.lexer(text.slice(0, end))), end };
}

/**
 * The uncleaned HTML of a Markdown text in parts that join to what
 * parseMarkdown makes: whole top-level blocks, FIRST_PART source characters
 * for the first part (or up to firstEnd, where a block ends there) and PART
 * for the others. A part never ends inside an element that raw HTML blocks
 * opened, so each part cleans on its own as it would within the whole.
 */
export function parseParts(text: string, firstEnd?: number): string[] {
  slug = createSlugger();
  const tokens = marked.lexer(text);
  const parts: string[] = [];
  let group: Token[] = [];
  let size = 0;
  let open = 0;
  for (const token of tokens) {
    group.push(token);
    size += token.raw.length;
    if (token.type === "html") open = Math.max(0, open + openedElements(token.raw));
    if (open === 0 && size >= (parts.length === 0 ? (firstEnd ?? FIRST_PART) : PART)) {
      parts.push(marked.parser(group));
      group = [];
      size = 0;
    }
  }
  if (group.length > 0 || parts.length === 0) parts.push(marked.parser(group));
  return parts;
}

/** The viewer's own sentence when marked itself fails on a text. */
export const NOT_RENDERED = "This document could not be rendered.";

/** A text the viewer does not render; the message is the viewer's own sentence. */
export class MarkdownRefused extends Error {}

/**
 * parseMarkdown on a text that passed the nesting bounds. Refuses with the
 * viewer's own sentence; marked's own text goes to the console only.
 */
export function parseBounded(text: string): string {
  return bounded(text, parseMarkdown);
}

/**
 * parseParts on a text that passed the nesting bounds, refusing as
 * parseBounded does; the first part ends where the opening does (see
 * parseOpening) if a block ends there.
 */
export function partsBounded(text: string): string[] {
  return bounded(text, (checked) => {
    const lf = lfText(checked);
    return parseParts(lf, openingEnd(lf));
  });
}

/**
 * parseOpening's HTML of a text that passed the nesting bounds; undefined
 * for a text without an opening or one that is refused.
 */
export function openingBounded(text: string): string | undefined {
  if (nestingRefusal(text)) return undefined;
  try {
    return parseOpening(lfText(text))?.html;
  } catch {
    return undefined;
  }
}

// marked reads line ends so too.
const lfText = (text: string) => text.replace(/\r\n?/g, "\n");

function bounded<T>(text: string, parse: (text: string) => T): T {
  const refusal = nestingRefusal(text);
  if (refusal) throw new MarkdownRefused(refusal);
  try {
    return parse(text);
  } catch (error) {
    console.error("Could not render the Markdown", error);
    throw new MarkdownRefused(NOT_RENDERED);
  }
}
