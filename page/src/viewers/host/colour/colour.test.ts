import { describe, expect, it } from "vitest";
import { colourSlices, colourText } from "./colour";
import { LONGEST_LINE } from "./protocol";

// 1,200 lines of TypeScript with a template string from line 499 to line 502.
function fixture(): string[] {
  const lines = Array.from({ length: 1200 }, (_, i) => `const v${i} = ${i};`);
  lines[498] = "const t = `first";
  lines[499] = "  const notCode = 1;";
  lines[500] = "  if (x) { return y }";
  lines[501] = "last`;";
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

describe("colourSlices", () => {
  it("carries the grammar state across slices: a template string over a border stays a string", async () => {
    const lines = fixture();
    const sliced = await run(lines, "light");
    expect(sliced.ok).toBe(true);
    expect(sliced.slices).toEqual([0, 500, 1000]);
    // The same lines tokenized in one go, as a block.
    const whole = (await colourText(lines.slice(0, 600).join("\n"), "typescript", "light"))!.split("\n");
    for (let n = 499; n <= 503; n++) {
      expect(sliced.out[n - 1]).toBe(
        `<div class="code-line" data-n="${n}"><span class="code-src">${whole[n - 1]}</span></div>`,
      );
    }
    // Inside the string, "const" is not coloured as a keyword.
    expect(sliced.out[499]).not.toMatch(/>const</);
    expect(sliced.out[503]).toMatch(/>const</);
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
