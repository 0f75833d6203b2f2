// The frame's entries for the command menu: open documents, recent files, actions.
import { Columns2, Eraser, PictureInPicture2, RotateCcwClock, SearchCheck } from "lucide-react";
import { shortcutPrefix } from "../../settings";
import { tildePath } from "../../viewers/paths";
import type { DocumentInfo } from "../../viewers/types";
import { fileName } from "../frame/fileName";
import type { IconSource } from "../kit";
import type { MenuCommand } from "./types";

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
  /** Entries whose feature the frame does not have are left out. */
  popOut?(path: string): void;
  sidebar?: { shown: boolean; toggle(): void };
  defaults?(): void;
}

export const DOCUMENTS = "Open documents";
const RECENT = "Recent files";
const ACTIONS = "Actions";

export function frameCommands(facts: FrameFacts, actions: FrameActions): MenuCommand[] {
  const { documents, recent, current, currentViewer, split } = facts;
  const open = new Set(documents.map((d) => d.path));
  const list: MenuCommand[] = documents.map((doc) => ({
    id: "doc:" + doc.path,
    title: doc.name,
    detail: tildePath(doc.path),
    section: DOCUMENTS,
    icon: facts.iconFor(doc),
    run: (beside) => actions.show(doc.path, beside),
  }));
  for (const path of recent) {
    if (open.has(path)) continue;
    list.push({
      id: "recent:" + path,
      title: fileName(path),
      detail: tildePath(path),
      section: RECENT,
      icon: RotateCcwClock,
      run: (beside) => actions.open(path, beside),
    });
  }

  const action = (entry: Omit<MenuCommand, "section" | "run"> & { run: () => void }) =>
    list.push({ ...entry, section: ACTIONS, run: () => entry.run() });

  action({ id: "open", title: "Open", icon: "folder", shortcut: shortcutPrefix + "O", run: actions.pickFiles });
  if (documents.length > 0 || split) {
    action({
      id: "split",
      title: split ? "Join Panes" : "Split",
      icon: Columns2,
      shortcut: shortcutPrefix + "\\",
      run: actions.toggleSplit,
    });
  }
  const { popOut, sidebar, defaults } = actions;
  if (current && popOut) {
    action({ id: "pop", title: "Pop Out " + current.name, icon: PictureInPicture2, run: () => popOut(current.path) });
  }
  if (current && currentViewer) {
    action({ id: "bigger", title: "Bigger", icon: "zoom-in", shortcut: shortcutPrefix + "+", run: () => actions.zoom(1) });
    action({ id: "smaller", title: "Smaller", icon: "zoom-out", shortcut: shortcutPrefix + "-", run: () => actions.zoom(-1) });
    action({ id: "actual", title: "Actual Size", icon: SearchCheck, shortcut: shortcutPrefix + "0", run: () => actions.zoom(0) });
  }
  if (sidebar) {
    action({ id: "sidebar", title: sidebar.shown ? "Hide Sidebar" : "Show Sidebar", icon: "sidebar", run: sidebar.toggle });
  }
  if (current) {
    action({ id: "close", title: "Close " + current.name, icon: "close", run: () => actions.close(current.path) });
  }
  if (defaults) action({ id: "defaults", title: "Configure Default Apps", icon: "default-app", run: defaults });
  if (recent.length > 0) action({ id: "clear-recent", title: "Clear Recent Files", icon: Eraser, run: actions.clearRecent });
  return list;
}
