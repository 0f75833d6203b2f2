// @vitest-environment node
// The tokenizer runs in a worker; its WebAssembly engine needs the streams of Node, not of jsdom.
import { createHighlighterCore, type RegexEngine } from "@shikijs/core";
import { createOnigurumaEngine } from "@shikijs/engine-oniguruma";
import { describe, expect, it, vi } from "vitest";
import { colourHead, colourSlices, colourText, prepare, sharedScanners } from "./colour";
import { grammars } from "./grammars";
import { LONGEST_LINE } from "./protocol";

// 1,200 lines of TypeScript with a template string from line 599 to line 602,
// over the border of the second and third slices.
function fixture(): string[] {
  const lines = Array.from({ length: 1200 }, (_, i) => `const v${i} = ${i};`);
  lines[598] = "const t = `first";
  lines[599] = "  const notCode = 1;";
  lines[600] = "  if (x) { return y }";
  lines[601] = "last`;";
  return lines;
}

async function run(lines: string[], scheme: "light" | "dark", sliced = true) {
  const out: string[] = [];
  const slices: number[] = [];
  const ok = await colourSlices(
    lines,
    "typescript",
    scheme,
    () => false,
    (from, html) => {
      slices.push(from);
      html.forEach((h, i) => (out[from + i] = h));
    },
  );
  return { ok, out, slices, sliced };
}

// The engine loads and tokenizes for real: a busy machine takes far longer than a second.
const SLOW = { timeout: 15_000 };

describe("colourSlices", () => {
  it("carries the grammar state across slices: a template string over a border stays a string", async () => {
    const lines = fixture();
    const sliced = await run(lines, "light");
    expect(sliced.ok).toBe(true);
    // A short first slice, for the first screen.
    expect(sliced.slices).toEqual([0, 100, 600, 1100]);
    // The same lines tokenized in one go, as a block.
    const whole = (await colourText(lines.slice(0, 700).join("\n"), "typescript", "light"))!.split("\n");
    for (let n = 599; n <= 603; n++) {
      expect(sliced.out[n - 1]).toBe(
        `<div class="code-line" data-n="${n}"><span class="code-src">${whole[n - 1]}</span></div>`,
      );
    }
    // Inside the string, "const" is not coloured as a keyword.
    expect(sliced.out[599]).not.toMatch(/>const</);
    expect(sliced.out[603]).toMatch(/>const</);
  });

  it("colours only as far as its reach, waits there and goes on as it moves", async () => {
    let upTo = 150;
    let moved: (() => void) | undefined;
    let cancel = false;
    const slices: number[] = [];
    const reach = { upTo: () => upTo, wait: () => new Promise<void>((resolve) => (moved = resolve)) };
    const done = colourSlices(
      fixture(),
      "typescript",
      "light",
      () => cancel,
      (from) => slices.push(from),
      reach,
    );
    await vi.waitFor(() => expect(moved).toBeDefined(), SLOW);
    // The slice that crosses the reach is coloured whole, then the run waits.
    expect(slices).toEqual([0, 100]);
    upTo = 700;
    moved!();
    await vi.waitFor(() => expect(slices).toEqual([0, 100, 600]), SLOW);
    cancel = true;
    moved!();
    expect(await done).toBe(false);
  });

  it("answers the first slice from lines coloured ahead only when they are its own lines", async () => {
    const lines = fixture();
    const alone = await run(lines, "light");
    const highlighter = (await prepare("typescript", "light"))!;
    const tokenize = vi.spyOn(highlighter, "codeToTokens");
    try {
      // The run's own first lines, coloured ahead: the run tokenizes one slice fewer.
      await colourHead(lines.slice(0, 100), "typescript", "light");
      const calls = tokenize.mock.calls.length;
      expect((await run(lines, "light")).out).toEqual(alone.out);
      expect(tokenize.mock.calls.length - calls).toBe(3);
      // Taken once: the next run tokenizes all its slices.
      await run(lines, "light");
      expect(tokenize.mock.calls.length - calls).toBe(7);
      // Lines that are not the run's own, another scheme, fewer lines: never shown.
      const other = lines.slice(0, 100);
      other[1] = "const t = `open";
      for (const [head, scheme] of [
        [other, "light"],
        [lines.slice(0, 100), "dark"],
        [lines.slice(0, 99), "light"],
      ] as const) {
        await colourHead(head, "typescript", scheme);
        expect((await run(lines, "light")).out).toEqual(alone.out);
      }
    } finally {
      tokenize.mockRestore();
    }
  });

  it("stops when cancelled between slices and answers false", async () => {
    const got: number[] = [];
    let cancel = false;
    const ok = await colourSlices(
      fixture(),
      "typescript",
      "light",
      () => cancel,
      (from) => {
        got.push(from);
        // The cancel arrives while the first slice is being answered.
        cancel = true;
      },
    );
    expect(ok).toBe(false);
    expect(got).toEqual([0]);
  });

  it("switches themes back and forth without reusing a state", async () => {
    const lines = fixture();
    const light = await run(lines, "light");
    const dark = await run(lines, "dark");
    const again = await run(lines, "light");
    expect(dark.out[0]).not.toBe(light.out[0]);
    expect(again.out).toEqual(light.out);
  });

  it("leaves unknown languages and over-long lines plain", async () => {
    expect(
      await colourSlices(
        ["x"],
        "markdown",
        "light",
        () => false,
        () => {},
      ),
    ).toBe(false);
    expect(await colourText("x", "nope", "dark")).toBeUndefined();
    const long = "let a = 1;".repeat(LONGEST_LINE / 10 + 1);
    const html = (await colourText(`${long}\nlet b = 2;\n`, "typescript", "light"))!.split("\n");
    expect(html).toHaveLength(2);
    expect(html[0]).not.toMatch(/<span/);
    expect(html[1]).toMatch(/<span style="color:#/);
  });
});

describe("sharedScanners", () => {
  it("compiles each pattern once for every list, when a search first asks it, and frees it when its last list lets it go", () => {
    const made: string[][] = [];
    const freed: string[] = [];
    const engine: RegexEngine = {
      createString: (content) => ({ content }),
      createScanner(patterns) {
        const sources = patterns.map(String);
        made.push(sources);
        return { findNextMatchSync: () => null, dispose: () => freed.push(...sources) };
      },
    };
    const shared = sharedScanners(engine);
    const search = (list: ReturnType<RegexEngine["createScanner"]>) => list.findNextMatchSync("line", 0, 0);
    const a = shared.createScanner(["a", "b"]);
    const b = shared.createScanner(["b", "c"]);
    const c = shared.createScanner(["a,b"]);
    const never = shared.createScanner(["d"]);
    expect(made).toEqual([]);
    [a, b, c, a].forEach(search);
    expect(made).toEqual([["a"], ["b"], ["c"], ["a,b"]]);
    a.dispose?.();
    a.dispose?.();
    expect(freed).toEqual(["a"]);
    b.dispose?.();
    expect(freed).toEqual(["a", "b", "c"]);
    // A pattern no search asked was never compiled, so there is nothing to free.
    never.dispose?.();
    expect(freed).toEqual(["a", "b", "c"]);
    search(shared.createScanner(["b"]));
    expect(made).toHaveLength(5);
  });

  it("asks no pattern after one that matches where the search starts, and compiles none of them", () => {
    const made: string[] = [];
    const engine: RegexEngine = {
      createString: (content) => ({ content }),
      createScanner(patterns) {
        const source = String(patterns[0]);
        made.push(source);
        return {
          findNextMatchSync: (_text, start) =>
            source === "here" ? { index: 0, captureIndices: [{ start, end: start + 1, length: 1 }] } : null,
        };
      },
    };
    const list = sharedScanners(engine).createScanner(["none", "here", "later"]);
    expect(list.findNextMatchSync("line", 2, 0)).toMatchObject({ index: 1, captureIndices: [{ start: 2 }] });
    expect(made).toEqual(["none", "here"]);
  });

  it("answers each search of a line as the engine's own list does", async () => {
    const engine = await createOnigurumaEngine(import("@shikijs/engine-oniguruma/wasm-inlined"));
    const shared = sharedScanners(engine);
    // Lists sharing patterns, searched on one line from places going on and back.
    const lists = [
      ["\\Gb", "a+", "c"],
      ["b+", "(?<=a)b", "c"],
      ["x", "(?<=b)a", "b+"],
    ];
    const line = "aabbaab c";
    const string = engine.createString(line);
    const own = lists.map((list) => engine.createScanner(list));
    const ours = lists.map((list) => shared.createScanner(list));
    const found: unknown[][] = [];
    for (const start of [0, 1, 2, 3, 2, 5, 7, 8, 9, 4]) {
      lists.forEach((_, i) => {
        const mine = ours[i].findNextMatchSync(string, start, 0);
        expect(mine, `list ${i} from ${start}`).toEqual(own[i].findNextMatchSync(string, start, 0));
        found.push([mine?.index, mine?.captureIndices[0].start]);
      });
    }
    // The table reaches ties, later matches and no match at all.
    expect(new Set(found.map((f) => f.join())).size).toBeGreaterThan(8);
    expect(found).toContainEqual([undefined, undefined]);
  });

  it("colours a C++ header exactly as the engine alone does", async () => {
    const header = `#pragma once
#include <vector>
/// Sums the values.
#define LIMIT (3 * 16 + 0x1f)
template <typename T, std::size_t N = 2>
class Channel : public Base<T> {
 public:
  explicit Channel(const std::string& name = "channel") : name_(name) {}
  T total(const std::vector<T>& values) const noexcept {
    for (auto v : values) { if (v > static_cast<T>(LIMIT) && !name_.empty()) sum += v * 1.5f; }
    return sum;
  }
  virtual ~Channel() = default;
 private:
  static constexpr std::uint32_t kId = 7u;
};`;
    const tokens = async (engine: Promise<RegexEngine>) => {
      const highlighter = await createHighlighterCore({
        themes: [import("@shikijs/themes/github-dark")],
        langs: [import("@shikijs/langs/cpp")],
        engine,
      });
      // No time limit on either side: a busy machine would stop one of them early.
      const { tokens } = highlighter.codeToTokens(header, { lang: "cpp", theme: "github-dark", tokenizeTimeLimit: 0 });
      highlighter.dispose();
      return tokens.map((line) => line.map(({ content, color, fontStyle }) => ({ content, color, fontStyle })));
    };
    const wasm = () => import("@shikijs/engine-oniguruma/wasm-inlined");
    const alone = await tokens(createOnigurumaEngine(wasm()));
    const shared = await tokens(createOnigurumaEngine(wasm()).then(sharedScanners));
    expect(shared).toEqual(alone);
    expect(new Set(alone.flat().map((t) => t.color)).size).toBeGreaterThan(3);
  });

  it.each([
    [
      "python",
      'import os\n@cache\ndef f(x, y=1):\n    """Doc."""\n    return [v for v in x if v is not None] + f"{y!r}"',
    ],
    [
      "typescript",
      "const t = `a${b}c`;\nlet r = /x+\\//g;\nexport async function g<T>(a: T): Promise<T> { return await a; }",
    ],
    ["html", '<style>p { color: red }</style>\n<script>let a = "<b>";</script>\n<p class="x">t &amp; u</p>'],
    ["rust", '/// Doc\nfn main() -> Result<(), E> {\n    let s = r#"raw"#;\n    println!("{s}");\n}'],
    ["shellscript", 'for f in *.txt; do\n  echo "$f ${HOME}" | grep -v x > out\ndone <<EOF\nhere\nEOF'],
  ])("colours %s exactly as the engine alone does", async (lang, code) => {
    const tokens = async (engine: Promise<RegexEngine>) => {
      const highlighter = await createHighlighterCore({
        themes: [import("@shikijs/themes/github-light")],
        langs: [grammars[lang]()],
        engine,
      });
      const { tokens } = highlighter.codeToTokens(code, { lang, theme: "github-light", tokenizeTimeLimit: 0 });
      highlighter.dispose();
      return tokens.map((line) => line.map(({ content, color, fontStyle }) => ({ content, color, fontStyle })));
    };
    const wasm = () => import("@shikijs/engine-oniguruma/wasm-inlined");
    const alone = await tokens(createOnigurumaEngine(wasm()));
    expect(await tokens(createOnigurumaEngine(wasm()).then(sharedScanners))).toEqual(alone);
    expect(new Set(alone.flat().map((t) => t.color)).size).toBeGreaterThan(2);
  });
});
