// The frame's keyboard shortcuts: Ctrl or Cmd held, Alt not; the keys are the action table's.
import { shortcutKeys, type FrameActionId } from "./actionKeys";

export type ShortcutAction = FrameActionId;

interface KeyFacts {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

export function shortcutFor(e: KeyFacts): ShortcutAction | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  return shortcutKeys.get(e.key.toLowerCase()) ?? null;
}
