import { readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const read = (name: string) => readFileSync(join(here, name), "utf8");
const tokensCss = read("tokens.css");
const accentsCss = read("accents.css");
const indexCss = read("index.css");

// A small model of the cascade for rules of the form :root[attr="value"]...:
// more attributes win, then the later rule. Enough for the token files, which
// hold nothing else.
type Rule = { attrs: Record<string, string>; decls: Record<string, string>; order: number };

function parse(css: string): Rule[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const rules: Rule[] = [];
  for (const [, selector, body] of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const sel = selector.trim();
    expect(sel, "token rules hang on the root only").toMatch(/^:root(\[[a-z-]+="[a-z]+"\])*$/);
    const attrs = Object.fromEntries([...sel.matchAll(/\[([a-z-]+)="([a-z]+)"\]/g)].map((m) => [m[1], m[2]]));
    const decls: Record<string, string> = {};
    for (const decl of body.split(";")) {
      const at = decl.indexOf(":");
      if (at > 0)
        decls[decl.slice(0, at).trim()] = decl
          .slice(at + 1)
          .trim()
          .replace(/\s+/g, " ");
    }
    rules.push({ attrs, decls, order: rules.length });
  }
  return rules;
}

const rules = [...parse(tokensCss), ...parse(accentsCss).map((r) => ({ ...r, order: r.order + 1000 }))];

function declared(root: Record<string, string>): Record<string, string> {
  const matching = rules
    .filter((r) => Object.entries(r.attrs).every(([k, v]) => root[k] === v))
    .sort((a, b) => Object.keys(a.attrs).length - Object.keys(b.attrs).length || a.order - b.order);
  return Object.assign({}, ...matching.map((r) => r.decls));
}

// Substitutes var() the way the root element computes its custom properties.
function resolve(props: Record<string, string>, value: string, depth = 0): string {
  expect(depth, "var() cycle").toBeLessThan(10);
  return value.replace(/var\((--[a-z-]+)(?:, ((?:[^()]|\([^()]*\))*))?\)/g, (_, name: string, fallback?: string) => {
    const own = props[name];
    if (own !== undefined) return resolve(props, own, depth + 1);
    expect(fallback, `${name} has neither a value nor a fallback`).toBeDefined();
    return resolve(props, fallback!, depth + 1);
  });
}

function look(style: string, scheme: string, accent = "blue", platform?: string) {
  const root: Record<string, string> = { style, scheme, accent };
  if (platform) root.platform = platform;
  const attrs = Object.fromEntries(Object.entries(root).map(([k, v]) => [`data-${k}`, v]));
  const props = declared(attrs);
  return (token: string) => resolve(props, props[token] ?? "");
}

const tokens = [
  "--adw-accent-bg",
  "--adw-accent",
  "--adw-on-accent",
  "--adw-destructive-bg",
  "--adw-destructive",
  "--adw-success",
  "--adw-warning",
  "--adw-window-bg",
  "--adw-view-bg",
  "--adw-sidebar-bg",
  "--adw-headerbar-bg",
  "--adw-card-bg",
  "--adw-tool-bg",
  "--adw-fg",
  "--adw-dim-fg",
  "--adw-border",
  "--adw-shade",
  "--adw-shade-hover",
  "--adw-shade-active",
  "--adw-focus",
  "--adw-control-bg",
  "--adw-control-shadow",
  "--adw-popover-bg",
  "--adw-radius",
  "--adw-radius-lg",
  "--announce-sale-bg",
  "--announce-sale-fg",
  "--announce-sale-action-bg",
  "--announce-sale-action-fg",
  "--announce-last-day-bg",
  "--announce-last-day-fg",
  "--announce-last-day-action-bg",
  "--announce-last-day-action-fg",
];
const styles = ["gnome", "mac", "windows"];
const schemes = ["light", "dim", "dark"];
const accents = ["coral", "purple", "pink", "red", "orange", "green", "graphite"];
const combos = styles.flatMap((style) => schemes.map((scheme) => [style, scheme] as const));

describe("design tokens", () => {
  it.each(combos)("%s %s defines every token", (style, scheme) => {
    const value = look(style, scheme);
    for (const token of tokens) {
      expect(value(token), token).toMatch(/^(#[0-9a-f]{3,8}|\d+px|none|color-mix\(.+\)|.*#[0-9a-f]{3,8}.*)$/);
    }
  });

  // A style+scheme rule that forgets a token silently keeps the style's light value.
  it.each(combos.filter(([style, scheme]) => style !== "gnome" && scheme !== "light"))(
    "%s %s changes every token that its scheme changes",
    (style, scheme) => {
      const base = look("gnome", "light");
      const baseDark = look("gnome", scheme);
      const light = look(style, "light");
      const dark = look(style, scheme);
      for (const token of tokens) {
        if (base(token) !== baseDark(token)) expect(dark(token), token).not.toBe(light(token));
      }
    },
  );

  it.each([
    ["windows", "light", "blue", "--adw-accent-bg", "#005fb8"],
    ["windows", "dark", "blue", "--adw-accent-bg", "#60cdff"],
    ["windows", "dark", "blue", "--adw-on-accent", "#000"],
    ["windows", "dim", "coral", "--adw-accent-bg", "#f58f79"],
    ["windows", "dim", "coral", "--adw-on-accent", "#000"],
    ["gnome", "light", "coral", "--adw-accent-bg", "#c2533b"],
    ["gnome", "light", "coral", "--adw-on-accent", "#fff"],
    ["gnome", "dark", "coral", "--adw-accent", "#f58f79"],
    ["mac", "dim", "blue", "--adw-popover-bg", "#323234"],
    ["mac", "dim", "blue", "--adw-view-bg", "#1e1e1e"],
    ["mac", "light", "green", "--adw-accent", "#1a7a33"],
    ["gnome", "dim", "blue", "--adw-popover-bg", "#1e1e1e"],
    ["gnome", "dim", "blue", "--adw-control-bg", "#ffffff1a"],
    ["gnome", "light", "blue", "--adw-window-bg", "#fafafb"],
    ["gnome", "light", "coral", "--adw-focus", "color-mix(in srgb, #c2533b 50%, transparent)"],
  ])("%s %s %s: %s is %s", (style, scheme, accent, token, expected) => {
    expect(look(style, scheme, accent)(token)).toBe(expected);
  });

  it.each([
    [undefined, "44px"],
    ["mac", "48px"],
  ])("with platform %s the bar is %s high", (platform, height) => {
    expect(look("gnome", "light", "blue", platform)("--shell-bar-height")).toBe(height);
  });
});

describe("accents", () => {
  const accentRules = parse(accentsCss);

  it("each accent but blue sets its three colours", () => {
    expect(accentRules.map((r) => r.attrs["data-accent"]).sort()).toEqual([...accents].sort());
    for (const rule of accentRules) {
      expect(Object.keys(rule.attrs)).toEqual(["data-accent"]);
      expect(Object.keys(rule.decls).sort()).toEqual(["--accent-bg", "--accent-text", "--accent-text-dark"]);
      for (const value of Object.values(rule.decls)) expect(value).toMatch(/^#[0-9a-f]{6}$/);
    }
  });

  it.each(accents)("%s colours the accent tokens in every style and scheme", (accent) => {
    const own = Object.values(accentRules.find((r) => r.attrs["data-accent"] === accent)!.decls);
    for (const [style, scheme] of combos) {
      const value = look(style, scheme, accent);
      const blue = look(style, scheme, "blue");
      for (const token of ["--adw-accent-bg", "--adw-accent"]) {
        expect(own, `${style} ${scheme} ${token}`).toContain(value(token));
        expect(value(token)).not.toBe(blue(token));
      }
    }
  });
});

describe("stylesheet", () => {
  it("imports Pico, then Inter, then every layer of its own", () => {
    const imports = [...indexCss.matchAll(/@import "([^"]+)";/g)].map((m) => m[1]);
    expect(imports[0]).toBe("@picocss/pico/css/pico.css");
    expect(imports[1]).toBe("@fontsource-variable/inter/index.css");
    const layers = readdirSync(here)
      .filter((f) => f.endsWith(".css") && f !== "index.css")
      .map((f) => `./${f}`);
    expect(imports.slice(2).sort()).toEqual(layers.sort());
    expect(imports.indexOf("./tokens.css")).toBeLessThan(imports.indexOf("./accents.css"));
  });
});
