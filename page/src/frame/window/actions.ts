// The frame's actions as one table, read by the shortcuts, the command menu
// and the header buttons: each action has one title and one set of keys.
import { Columns2, Command, Eraser, PictureInPicture2, SearchCheck } from "lucide-react";
import { isMac, isWindows, shortcutPrefix } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import type { IconSource } from "../../ground/kit";
import { keysOf, type FrameActionId } from "./actionKeys";

export type { FrameActionId };

export interface FrameAction {
  id: FrameActionId;
  title: string;
  /** Taken with Ctrl or Cmd held, Alt not; the first is the one shown. */
  keys: readonly string[];
  run: () => void;
  enabled: boolean;
  icon: IconSource;
}

export interface FrameFacts {
  documents: readonly DocumentInfo[];
  recent: readonly string[];
  /** The document of the focused pane. */
  current: DocumentInfo | null;
  /** Whether a viewer shows the current document (zoom applies). */
  currentViewer: boolean;
  split: boolean;
  iconFor: (doc: DocumentInfo) => IconSource;
}

export interface FrameActions {
  show(path: string, beside: boolean): void;
  open(path: string, beside: boolean): void;
  pickFiles(): void;
  toggleSplit(): void;
  /** One zoom step up (1) or down (-1), or back to actual size (0). */
  zoom(step: 1 | -1 | 0): void;
  close(path: string): void;
  clearRecent(): void;
  /** Actions whose feature the frame does not have are left out. */
  popOut?(path: string): void;
  sidebar?: { shown: boolean; toggle(): void };
  defaults?(): void;
  commands?(): void;
}

/** The shortcut as a key cap, empty for an action without one. */
export function shortcutText(id: FrameActionId): string {
  const first = keysOf(id)[0];
  return first === undefined ? "" : shortcutPrefix + first.toUpperCase();
}

/** The action's title with its shortcut, as a button shows it. */
export function buttonLabel(id: FrameActionId, title: string = fixedTitles[id] ?? ""): string {
  const shortcut = shortcutText(id);
  return shortcut ? `${title} (${shortcut})` : title;
}

const fixedTitles: Partial<Record<FrameActionId, string>> = {
  open: "Open",
  "zoom-in": "Bigger",
  "zoom-out": "Smaller",
  "zoom-reset": "Actual Size",
  defaults: "Configure Default Apps",
  "clear-recent": "Clear Recent Files",
  commands: "Commands",
};

export const splitTitle = (split: boolean) => (split ? "Join Panes" : "Split");
export const sidebarTitle = (shown: boolean) => (shown ? "Hide Sidebar" : "Show Sidebar");

/** Showing a document in the system's file manager. */
export const revealTitle = isMac ? "Show in Finder" : isWindows ? "Show in Explorer" : "Show in Files";

/** The table for the frame as it stands; actions it lacks are left out. */
export function frameActions(facts: FrameFacts, actions: FrameActions): FrameAction[] {
  const { documents, recent, current, currentViewer, split } = facts;
  const zoomable = current !== null && currentViewer;
  const entry = (
    id: FrameActionId,
    icon: IconSource,
    enabled: boolean,
    run: () => void,
    title = fixedTitles[id] ?? "",
  ) => ({ id, title, keys: keysOf(id), run, enabled, icon }) satisfies FrameAction;
  const list: FrameAction[] = [
    entry("open", "folder", true, actions.pickFiles),
    entry("split", Columns2, documents.length > 0 || split, actions.toggleSplit, splitTitle(split)),
  ];
  const { popOut, sidebar, defaults, commands } = actions;
  if (popOut) {
    list.push(
      entry(
        "pop",
        PictureInPicture2,
        current !== null,
        () => current && popOut(current.path),
        "Pop Out " + current?.name,
      ),
    );
  }
  list.push(
    entry("zoom-in", "zoom-in", zoomable, () => actions.zoom(1)),
    entry("zoom-out", "zoom-out", zoomable, () => actions.zoom(-1)),
    entry("zoom-reset", SearchCheck, zoomable, () => actions.zoom(0)),
  );
  if (sidebar) list.push(entry("sidebar", "sidebar", true, sidebar.toggle, sidebarTitle(sidebar.shown)));
  list.push(
    entry("close", "close", current !== null, () => current && actions.close(current.path), "Close " + current?.name),
  );
  if (defaults) list.push(entry("defaults", "default-app", true, defaults));
  list.push(entry("clear-recent", Eraser, recent.length > 0, actions.clearRecent));
  if (commands) list.push(entry("commands", Command, true, commands));
  return list;
}
