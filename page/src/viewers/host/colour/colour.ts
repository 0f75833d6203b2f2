// The tokenizer side of colouring: one highlighter for the life of its
// thread, with themes and grammars loaded into it the first time they are
// needed. Runs in the colouring worker (and in tests directly).
import {
  createHighlighterCore,
  type GrammarState,
  type HighlighterCore,
  type PatternScanner,
  type RegexEngine,
  type ThemedToken,
} from "@shikijs/core";
import { createOnigurumaEngine } from "@shikijs/engine-oniguruma";
import { grammars } from "./grammars";
import { lineHtml, sourceHtml, tokensHtml } from "./html";
import { COLOUR_LIMIT, FIRST_SLICE, LONGEST_LINE, SLICE_LINES, type Scheme } from "./protocol";
import { themeNames, themes } from "./themes";

// The tokenizer gives up on a line after this long and leaves the rest of it
// as one token. Its default (500 ms) is shorter than a large grammar's
// patterns can take to compile on the first lines, which then came out wrong;
// in the worker a slow line delays only the colours.
const LINE_TIME_LIMIT = 20_000;

let core: Promise<HighlighterCore> | undefined;

type Match = ReturnType<PatternScanner["findNextMatchSync"]>;

/** One compiled pattern, the lists that use it, and its last answer. */
interface Pattern {
  source: string;
  scanner: PatternScanner | undefined;
  users: number;
  // \G matches where a search starts, so no answer of it stands for another start.
  anchored: boolean;
  line: unknown;
  from: number;
  options: number;
  match: Match;
}

/**
 * The engine, with each pattern compiled once: the rules of a large grammar
 * ask for lists that share most of their patterns (the first lines of a C++
 * header: 4,764 patterns in 107 lists, 267 different ones), and compiling
 * them is most of the grammar's first work. A list's search asks its patterns
 * in order and answers the earliest match, the first in the list on a tie, as
 * the engine's own list search does. A pattern's answer on a line is kept for
 * the next search of that line from no earlier place, as the engine keeps it:
 * a match at or after that place is still the first one, and no match stays
 * none. A pattern is compiled the first time a search asks it (a search that
 * matches where it starts asks none after), and freed when the last list
 * using it lets it go.
 */
export function sharedScanners(engine: RegexEngine): RegexEngine {
  const made = new Map<string, Pattern>();
  return {
    createString: (text) => engine.createString(text),
    createScanner(patterns) {
      const sources = patterns.map((p) => (typeof p === "string" ? p : p.source));
      const list = sources.map((source) => {
        let entry = made.get(source);
        if (!entry) {
          entry = {
            source,
            scanner: undefined,
            users: 0,
            anchored: source.includes("\\G"),
            line: undefined,
            from: 0,
            options: 0,
            match: null,
          };
          made.set(source, entry);
        }
        entry.users++;
        return entry;
      });
      let released = false;
      return {
        findNextMatchSync(text, start, options) {
          // Strings made by the engine carry an id; a bare string is never taken for another.
          const line = typeof text === "string" ? undefined : (text as { id?: unknown }).id;
          const flags = typeof options === "number" ? options : 0;
          let best: Match = null;
          let bestAt = Infinity;
          for (let i = 0; i < list.length; i++) {
            const entry = list[i];
            let match: Match;
            if (
              line !== undefined &&
              !entry.anchored &&
              entry.line === line &&
              entry.options === flags &&
              entry.from <= start &&
              (entry.match === null || entry.match.captureIndices[0].start >= start)
            ) {
              match = entry.match;
            } else {
              entry.scanner ??= engine.createScanner([entry.source]);
              match = entry.scanner.findNextMatchSync(text, start, options);
              entry.line = line;
              entry.from = start;
              entry.options = flags;
              entry.match = match;
            }
            if (match && match.captureIndices[0].start < bestAt) {
              bestAt = match.captureIndices[0].start;
              best = { index: i, captureIndices: match.captureIndices };
              if (bestAt === start) break;
            }
          }
          return best;
        },
        dispose() {
          if (released) return;
          released = true;
          list.forEach((entry, i) => {
            if (--entry.users > 0) return;
            made.delete(sources[i]);
            entry.scanner?.dispose?.();
          });
        },
      };
    },
  };
}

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
    // Oniguruma in WebAssembly: the grammars' own regular expressions, with
    // no translation. In WebKit it tokenizes large grammars (C++) tens of
    // times faster than the JavaScript engine's translated patterns.
    engine: createOnigurumaEngine(import("@shikijs/engine-oniguruma/wasm-inlined")).then(sharedScanners),
  }).catch((error) => {
    core = undefined;
    throw error;
  });
  // The theme and the grammar are fetched while the engine starts.
  const ready = core;
  await Promise.all([
    once(`theme:${scheme}`, async () => {
      const theme = (await themes[scheme]()).default;
      await (await ready).loadTheme(theme as never);
    }),
    once(`lang:${language}`, async () => {
      const registration = (await grammar()).default;
      await (await ready).loadLanguage(registration);
    }),
  ]);
  return ready;
}

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Code in the forms most languages share: tokenized ahead of a document, it
// makes the engine compile the patterns the first lines of most documents
// meet (a large grammar's take it over a second).
const SAMPLE = `#include <stdio.h>
#define LIMIT (16 * 0x1f)
// A comment with "quotes".
/* A block
   comment. */
import os, sys
from x import y
namespace n {
template <typename T, int N = 1>
class Name : public Base<T> {
 public:
  explicit Name(const std::string& s = "text") : s_(s) {}
  virtual ~Name() = default;
  static constexpr unsigned k = 12u;
  int f(int a, char* b) const noexcept {
    for (auto v : values) { if (v > LIMIT && !b) return a * 2.5f; }
    return sizeof(a) + 'c';
  }
};
}  // namespace n
def f(x, y=1):
    """Doc."""
    return [x for x in y if x is not None]
function g(a, b) { const c = \`t\${a}\`; let d = /re+/g; return { k: c, v: true }; }
export default async () => await fetch("x");
$ echo "$HOME" | grep -v x > out.txt
SELECT a, b FROM t WHERE c = 'd';
<div class="x">text</div>
key: value
[section]
`;

/**
 * Loads what colouring needs and compiles the grammar's common patterns on a
 * sample, a line a turn, so the first lines of a document need not wait for
 * that; stops when a job waits (it compiles what it needs itself).
 */
export async function warm(language: string, scheme: Scheme, waiting: () => boolean): Promise<void> {
  const highlighter = await prepare(language, scheme);
  let state: GrammarState | undefined;
  for (const line of SAMPLE.split("\n")) {
    if (!highlighter || waiting()) return;
    state = highlighter.codeToTokens(line, {
      lang: language,
      theme: themeNames[scheme],
      grammarState: state,
      tokenizeMaxLineLength: LONGEST_LINE,
      tokenizeTimeLimit: LINE_TIME_LIMIT,
    }).grammarState;
    await nextTurn();
  }
}

/** How far a run may colour: lines before upTo(); wait() settles when that may have grown. */
export interface Reach {
  upTo(): number;
  wait(): Promise<void>;
}

interface Tokens {
  tokens: ThemedToken[][];
  state: GrammarState | undefined;
}

function tokenize(
  highlighter: HighlighterCore,
  lines: readonly string[],
  language: string,
  scheme: Scheme,
  state: GrammarState | undefined,
): Tokens {
  const result = highlighter.codeToTokens(lines.join("\n"), {
    lang: language,
    theme: themeNames[scheme],
    grammarState: state,
    tokenizeMaxLineLength: LONGEST_LINE,
    tokenizeTimeLimit: LINE_TIME_LIMIT,
  });
  return { tokens: result.tokens, state: result.grammarState };
}

/** A first slice coloured ahead of its run, and what from. */
let head: { lines: readonly string[]; language: string; scheme: Scheme; done: Tokens } | undefined;

/**
 * Colours the first slice of a text that is about to be coloured, from its
 * first lines, so its run answers that slice at once; the run that starts
 * with the same lines takes it. Compiles what those lines need meanwhile.
 */
export async function colourHead(lines: readonly string[], language: string, scheme: Scheme): Promise<void> {
  const highlighter = await prepare(language, scheme);
  if (!highlighter) return;
  const first = lines.slice(0, FIRST_SLICE);
  head = { lines: first, language, scheme, done: tokenize(highlighter, first, language, scheme, undefined) };
}

/** The slice coloured ahead for these first lines, once; undefined when there is none. */
function takeHead(slice: readonly string[], language: string, scheme: Scheme): Tokens | undefined {
  const ahead = head;
  if (!ahead || ahead.language !== language || ahead.scheme !== scheme) return undefined;
  if (ahead.lines.length !== slice.length || ahead.lines.some((line, i) => line !== slice[i])) return undefined;
  head = undefined;
  return ahead.done;
}

/**
 * Colours lines slice by slice, carrying the grammar state across slices so
 * constructs spanning a slice border stay right, and handing each slice's
 * line markup to onSlice. Waits a turn between slices so a cancel can land.
 * With a reach, colours only as far as it goes and waits for it to grow.
 * Answers false without a grammar or when cancelled.
 */
export async function colourSlices(
  lines: readonly string[],
  language: string,
  scheme: Scheme,
  cancelled: () => boolean,
  onSlice: (from: number, html: string[]) => void,
  reach?: Reach,
): Promise<boolean> {
  const highlighter = await prepare(language, scheme);
  if (!highlighter || cancelled()) return false;
  // A state belongs to its theme, so each run starts without one.
  let state: GrammarState | undefined;
  for (let from = 0; from < lines.length;) {
    if (from > 0) await nextTurn();
    while (reach && reach.upTo() <= from && !cancelled()) await reach.wait();
    if (cancelled()) return false;
    const size = from === 0 ? FIRST_SLICE : SLICE_LINES;
    const slice = lines.slice(from, from + size);
    const result =
      (from === 0 ? takeHead(slice, language, scheme) : undefined) ??
      tokenize(highlighter, slice, language, scheme, state);
    state = result.state;
    onSlice(
      from,
      slice.map((line, i) =>
        lineHtml(from + i + 1, result.tokens[i] ? tokensHtml(result.tokens[i]) : sourceHtml(line)),
      ),
    );
    from += slice.length;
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
