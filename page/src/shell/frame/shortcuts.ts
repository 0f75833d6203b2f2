// The frame's keyboard shortcuts: Ctrl or Cmd held, Alt not.
export type ShortcutAction = "open" | "zoom-in" | "zoom-out" | "zoom-reset" | "split" | "commands";

interface KeyFacts {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

const actions: Record<string, ShortcutAction> = {
  o: "open",
  "=": "zoom-in",
  "+": "zoom-in",
  "-": "zoom-out",
  "0": "zoom-reset",
  "\\": "split",
  k: "commands",
};

export function shortcutFor(e: KeyFacts): ShortcutAction | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  return actions[e.key.toLowerCase()] ?? null;
}
