// The appearance model: style, colour scheme and accent, with their option tables.
import { isMac, isWindows } from "./platform";

export const styleOptions = [
  { id: "mac", label: "macOS" },
  { id: "windows", label: "Windows" },
  { id: "gnome", label: "GNOME" },
] as const;

export const schemeOptions = [
  { id: "system", label: "Auto" },
  { id: "light", label: "Light" },
  { id: "dim", label: "Dim" },
  { id: "dark", label: "Dark" },
] as const;

export const accentOptions = [
  { id: "coral", label: "Coral", swatch: "#c2533b" },
  { id: "blue", label: "Blue", swatch: "#0a64d6" },
  { id: "purple", label: "Purple", swatch: "#7d3cc8" },
  { id: "pink", label: "Pink", swatch: "#c2366e" },
  { id: "red", label: "Red", swatch: "#d12f2f" },
  { id: "orange", label: "Orange", swatch: "#b85a00" },
  { id: "green", label: "Green", swatch: "#1f8a3b" },
  { id: "graphite", label: "Graphite", swatch: "#6e6e73" },
] as const;

export type StyleId = (typeof styleOptions)[number]["id"];
export type SchemeId = (typeof schemeOptions)[number]["id"];
export type AccentId = (typeof accentOptions)[number]["id"];

export interface Appearance {
  style: StyleId;
  scheme: SchemeId;
  accent: AccentId;
}

export const defaultAppearance: Appearance = {
  style: isMac ? "mac" : isWindows ? "windows" : "gnome",
  scheme: "system",
  accent: "coral",
};

const ids = (options: readonly { id: string }[]): readonly string[] => options.map((o) => o.id);
const styleIds = ids(styleOptions);
const schemeIds = ids(schemeOptions);
const accentIds = ids(accentOptions);

// A list lookup, not `in`: "toString" and "__proto__" must not pass.
const oneOf = (list: readonly string[], value: unknown) => typeof value === "string" && list.includes(value);

export function isAppearance(value: unknown): value is Appearance {
  if (typeof value !== "object" || value === null) return false;
  const { style, scheme, accent } = value as Record<string, unknown>;
  return oneOf(styleIds, style) && oneOf(schemeIds, scheme) && oneOf(accentIds, accent);
}

export function sameAppearance(a: Appearance, b: Appearance): boolean {
  return a.style === b.style && a.scheme === b.scheme && a.accent === b.accent;
}
