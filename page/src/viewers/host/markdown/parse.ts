// Markdown to raw HTML with marked: GitHub-flavoured, headings carrying their
// slug for the cleaning step. Needs no DOM, so it also runs in a worker.
import { Marked, type Tokens } from "marked";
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

/** The viewer's own sentence when marked itself fails on a text. */
export const NOT_RENDERED = "This document could not be rendered.";

/** A text the viewer does not render; the message is the viewer's own sentence. */
export class MarkdownRefused extends Error {}

/**
 * parseMarkdown on a text that passed the nesting bounds. Refuses with the
 * viewer's own sentence; marked's own text goes to the console only.
 */
export function parseBounded(text: string): string {
  const refusal = nestingRefusal(text);
  if (refusal) throw new MarkdownRefused(refusal);
  try {
    return parseMarkdown(text);
  } catch (error) {
    console.error("Could not render the Markdown", error);
    throw new MarkdownRefused(NOT_RENDERED);
  }
}
