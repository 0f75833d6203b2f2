// The tokenizer side of colouring: one highlighter for the life of its
// thread, with themes and grammars loaded into it the first time they are
// needed. Runs in the colouring worker (and in tests directly).
import { createHighlighterCore, type GrammarState, type HighlighterCore } from "@shikijs/core";
import { createJavaScriptRegexEngine } from "@shikijs/engine-javascript";
import { grammars } from "./grammars";
import { lineHtml, sourceHtml, tokensHtml } from "./html";
import { COLOUR_LIMIT, LONGEST_LINE, SLICE_LINES, type Scheme } from "./protocol";

// The tokenizer gives up on a line after this long and leaves the rest of it
// as one token. Its default (500 ms) is shorter than WebKit takes to compile a
// large grammar's patterns on the first lines, which then came out wrong; in
// the worker a slow line delays only the colours.
const LINE_TIME_LIMIT = 20_000;

const themeNames: Record<Scheme, string> = { light: "github-light", dark: "github-dark" };
const themes: Record<Scheme, () => Promise<{ default: unknown }>> = {
  light: () => import("@shikijs/themes/github-light"),
  dark: () => import("@shikijs/themes/github-dark"),
};

let core: Promise<HighlighterCore> | undefined;
const loads = new Map<string, Promise<void>>();

// One promise per key; a failed load is forgotten so the next use retries.
function once(key: string, load: () => Promise<void>): Promise<void> {
  let promise = loads.get(key);
  if (!promise) {
    promise = load().catch((error) => {
      loads.delete(key);
      throw error;
    });
    loads.set(key, promise);
  }
  return promise;
}

/** The highlighter with the scheme's theme and the language's grammar, or undefined without a grammar. */
export async function prepare(language: string, scheme: Scheme): Promise<HighlighterCore | undefined> {
  const grammar = grammars[language];
  if (!grammar) return undefined;
  core ??= createHighlighterCore({
    themes: [],
    langs: [],
    // Patterns the engine cannot translate are skipped instead of failing.
    engine: createJavaScriptRegexEngine({ forgiving: true }),
  }).catch((error) => {
    core = undefined;
    throw error;
  });
  const highlighter = await core;
  await Promise.all([
    once(`theme:${scheme}`, async () => {
      await highlighter.loadTheme((await themes[scheme]()).default as never);
    }),
    once(`lang:${language}`, async () => {
      await highlighter.loadLanguage((await grammar()).default);
    }),
  ]);
  return highlighter;
}

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Colours lines slice by slice, carrying the grammar state across slices so
 * constructs spanning a slice border stay right, and handing each slice's
 * line markup to onSlice. Waits a turn between slices so a cancel can land.
 * Answers false without a grammar or when cancelled.
 */
export async function colourSlices(
  lines: readonly string[],
  language: string,
  scheme: Scheme,
  cancelled: () => boolean,
  onSlice: (from: number, html: string[]) => void,
): Promise<boolean> {
  const highlighter = await prepare(language, scheme);
  if (!highlighter || cancelled()) return false;
  // A state belongs to its theme, so each run starts without one.
  let state: GrammarState | undefined;
  for (let from = 0; from < lines.length; from += SLICE_LINES) {
    if (from > 0) {
      await nextTurn();
      if (cancelled()) return false;
    }
    const slice = lines.slice(from, from + SLICE_LINES);
    const result = highlighter.codeToTokens(slice.join("\n"), {
      lang: language,
      theme: themeNames[scheme],
      grammarState: state,
      tokenizeMaxLineLength: LONGEST_LINE,
      tokenizeTimeLimit: LINE_TIME_LIMIT,
    });
    state = result.grammarState;
    onSlice(
      from,
      slice.map((line, i) =>
        lineHtml(from + i + 1, result.tokens[i] ? tokensHtml(result.tokens[i]) : sourceHtml(line)),
      ),
    );
  }
  return true;
}

/** A code block's coloured contents, lines joined with LF; undefined without a grammar or over the limit. */
export async function colourText(text: string, language: string, scheme: Scheme): Promise<string | undefined> {
  if (text.length > COLOUR_LIMIT) return undefined;
  const highlighter = await prepare(language, scheme);
  if (!highlighter) return undefined;
  const code = text.endsWith("\n") ? text.slice(0, -1) : text;
  const { tokens } = highlighter.codeToTokens(code, {
    lang: language,
    theme: themeNames[scheme],
    tokenizeMaxLineLength: LONGEST_LINE,
    tokenizeTimeLimit: LINE_TIME_LIMIT,
  });
  return tokens.map(tokensHtml).join("\n");
}
