// @vitest-environment node
// The inline script of index.html that paints the stored look before the first frame.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { JSDOM } from "jsdom";
import { describe, expect, it } from "vitest";

const HTML = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../index.html"), "utf8");
const INLINE = [...HTML.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);

const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";

function paint(stored: string | null | "throws", dark: boolean, userAgent = LINUX, inShell?: string | null) {
  const dom = new JSDOM("<!doctype html><html><head></head><body></body></html>", {
    url: "http://localhost/",
    runScripts: "outside-only",
  });
  const { window } = dom;
  if (stored === "throws") {
    Object.defineProperty(window, "localStorage", {
      get() {
        throw new window.DOMException("denied", "SecurityError");
      },
    });
  } else if (stored !== null) {
    window.localStorage.setItem("preview.appearance", stored);
  }
  if (inShell !== undefined) {
    const get = (key: string) => (key === "preview.appearance" ? inShell : null);
    Object.defineProperty(window, "__KELVARA__", { value: { settings: { get } } });
  }
  Object.defineProperty(window, "matchMedia", {
    value: (q: string) => ({ matches: dark && q === "(prefers-color-scheme: dark)" }),
  });
  Object.defineProperty(window.navigator, "userAgent", { value: userAgent });
  window.eval(INLINE[0]);
  const root = window.document.documentElement;
  return ["data-style", "data-accent", "data-scheme", "data-theme"].map((a) => root.getAttribute(a));
}

describe("pre-paint script", () => {
  it("is the page's only inline script and names no outside address", () => {
    expect(INLINE).toHaveLength(1);
    expect(HTML).not.toMatch(/https?:\/\//);
  });

  it.each([
    { name: "nothing stored, light desktop", stored: null, dark: false, look: ["gnome", "coral", "light", "light"] },
    { name: "nothing stored, dark desktop", stored: null, dark: true, look: ["gnome", "coral", "dark", "dark"] },
    {
      name: "system scheme follows the desktop",
      stored: '{"scheme":"system"}',
      dark: true,
      look: ["gnome", "coral", "dark", "dark"],
    },
    { name: "dim counts as dark", stored: '{"scheme":"dim"}', dark: false, look: ["gnome", "coral", "dim", "dark"] },
    {
      name: "stored fields are used as they are",
      stored: '{"style":"bogus","accent":"teal","scheme":"light"}',
      dark: true,
      look: ["bogus", "teal", "light", "light"],
    },
    { name: "bad JSON", stored: "{", dark: false, look: ["gnome", "coral", "light", "light"] },
    { name: "null", stored: "null", dark: false, look: ["gnome", "coral", "light", "light"] },
    { name: "a number", stored: "5", dark: false, look: ["gnome", "coral", "light", "light"] },
    { name: "an array", stored: "[]", dark: false, look: ["gnome", "coral", "light", "light"] },
    { name: "storage throws", stored: "throws" as const, dark: true, look: ["gnome", "coral", "dark", "dark"] },
  ])("$name", ({ stored, dark, look }) => {
    expect(paint(stored, dark)).toEqual(look);
  });

  it.each([
    { agent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15", style: "mac" },
    { agent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", style: "windows" },
  ])("takes the default style $style from the user agent", ({ agent, style }) => {
    expect(paint(null, false, agent)[0]).toBe(style);
  });
});

describe("pre-paint script inside the shell", () => {
  const DIM = '{"style":"windows","scheme":"dim","accent":"green"}';
  const LIGHT = '{"style":"mac","scheme":"light","accent":"blue"}';
  it.each([
    {
      name: "the shell's store wins over localStorage",
      shell: DIM,
      stored: LIGHT,
      look: ["windows", "green", "dim", "dark"],
    },
    {
      name: "localStorage when the store lacks the look",
      shell: null,
      stored: LIGHT,
      look: ["mac", "blue", "light", "light"],
    },
    { name: "neither", shell: null, stored: null, look: ["gnome", "coral", "light", "light"] },
  ])("$name", ({ shell, stored, look }) => {
    expect(paint(stored, false, LINUX, shell)).toEqual(look);
  });
});
