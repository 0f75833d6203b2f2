// Paints the appearance on the root element and the window, and keeps it in step.
import { useEffect, useState } from "react";
import { currentWindow } from "../ground/bridge";
import { defaultAppearance, isAppearance, sameAppearance, type Appearance } from "./look";
import { inShell } from "./platform";
import { readSetting, writeSetting } from "./store";

const DARK_QUERY = "(prefers-color-scheme: dark)";

function darkQuery(): MediaQueryList | null {
  return typeof matchMedia === "function" ? matchMedia(DARK_QUERY) : null;
}

export type ResolvedScheme = "light" | "dim" | "dark";

/** The scheme to paint: "system" becomes the desktop's light or dark. */
export function resolveScheme(scheme: Appearance["scheme"]): ResolvedScheme {
  if (scheme !== "system") return scheme;
  return darkQuery()?.matches ? "dark" : "light";
}

export function applyAppearance(look: Appearance): void {
  const scheme = resolveScheme(look.scheme);
  const root = document.documentElement;
  root.setAttribute("data-style", look.style);
  root.setAttribute("data-accent", look.accent);
  root.setAttribute("data-scheme", scheme);
  root.setAttribute("data-theme", scheme === "light" ? "light" : "dark");
  if (!inShell) return;
  const theme = look.scheme === "system" ? null : scheme === "light" ? "light" : "dark";
  currentWindow()
    .setTheme(theme)
    .catch((e: unknown) => console.warn("Could not set the window theme:", e));
}

const readAppearance = () => readSetting("appearance", defaultAppearance, isAppearance);

/** The stored appearance, painted and stored at mount and on every change. */
export function useAppearance(): [Appearance, (look: Appearance) => void] {
  const [look, setLook] = useState(readAppearance);
  useEffect(() => {
    applyAppearance(look);
    writeSetting("appearance", look);
    if (look.scheme !== "system") return;
    // Attached in the same run as the paint: the window theme's answer may
    // already fire a change.
    const query = darkQuery();
    if (!query) return;
    const repaint = () => applyAppearance(look);
    query.addEventListener("change", repaint);
    return () => query.removeEventListener("change", repaint);
  }, [look]);
  return [look, setLook];
}

/**
 * Stores a look given as "style/scheme" or "style/scheme/accent". Answers true
 * only when the stored appearance now differs from before, so a caller that
 * reloads on true cannot loop on a write that storage refused.
 */
export function applyDevLook(text: string): boolean {
  const [style, scheme, accent = "coral"] = text.split("/");
  const look = { style, scheme, accent };
  if (!isAppearance(look)) return false;
  if (sameAppearance(readAppearance(), look)) return false;
  writeSetting("appearance", look);
  return sameAppearance(readAppearance(), look);
}
