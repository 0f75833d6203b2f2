// The colour themes, one module each, fetched the first time a scheme is coloured.
import type { Scheme } from "./protocol";

export const themeNames: Record<Scheme, string> = { light: "github-light", dark: "github-dark" };

export const themes: Record<Scheme, () => Promise<{ default: unknown }>> = {
  light: () => import("@shikijs/themes/github-light"),
  dark: () => import("@shikijs/themes/github-dark"),
};
