// The pre-paint script of index.html and applyAppearance must paint the same
// four attributes for every valid appearance, on a light and a dark desktop.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, describe, expect, it, vi } from "vitest";
import { applyAppearance } from "../src/settings/appearance";
import { accentOptions, schemeOptions, styleOptions, type Appearance } from "../src/settings/look";
import { desktop } from "../src/testing/desktop";

const HTML = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../index.html"), "utf8");
const prePaint = new Function(/<script>([\s\S]*?)<\/script>/.exec(HTML)![1]);

const ATTRIBUTES = ["data-style", "data-accent", "data-scheme", "data-theme"];
const root = document.documentElement;

function paintedBy(paint: () => void): (string | null)[] {
  for (const a of ATTRIBUTES) root.removeAttribute(a);
  paint();
  return ATTRIBUTES.map((a) => root.getAttribute(a));
}

const rows: { look: Appearance; dark: boolean }[] = [];
for (const { id: style } of styleOptions)
  for (const { id: scheme } of schemeOptions)
    for (const { id: accent } of accentOptions)
      for (const dark of [false, true]) rows.push({ look: { style, scheme, accent }, dark });

const warn = vi.spyOn(console, "warn");
afterAll(() => warn.mockRestore());

describe("pre-paint script and applyAppearance agree", () => {
  it.each(
    rows.map((r) => ({
      ...r,
      name: `${r.look.style}/${r.look.scheme}/${r.look.accent}`,
      desk: r.dark ? "dark" : "light",
    })),
  )("$name on a $desk desktop", ({ look, dark }) => {
    desktop.setDark(dark);
    localStorage.setItem("preview.appearance", JSON.stringify(look));
    const script = paintedBy(() => prePaint());
    expect(paintedBy(() => applyAppearance(look))).toEqual(script);
    expect(script[2]).not.toBe("system");
  });

  it("outside the shell asks nothing of the window", () => {
    expect(warn).not.toHaveBeenCalled();
  });
});
