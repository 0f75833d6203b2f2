// The frame's entries for the command menu: open documents, recent files, actions.
import { RotateCcwClock } from "lucide-react";
import { tildePath } from "../../viewers/paths";
import { frameActions, shortcutText, type FrameActionId, type FrameActions, type FrameFacts } from "../window/actions";
import { fileName } from "../window/fileName";
import type { MenuCommand } from "./types";

export type { FrameActions, FrameFacts };

export const DOCUMENTS = "Open documents";
const RECENT = "Recent files";
const ACTIONS = "Actions";

// The menu's own ids for the zoom steps.
const menuIds: Partial<Record<FrameActionId, string>> = {
  "zoom-in": "bigger",
  "zoom-out": "smaller",
  "zoom-reset": "actual",
};

export function frameCommands(facts: FrameFacts, actions: FrameActions): MenuCommand[] {
  const { documents, recent } = facts;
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

  for (const action of frameActions(facts, actions)) {
    if (!action.enabled || action.id === "commands") continue;
    const shortcut = shortcutText(action.id);
    list.push({
      id: menuIds[action.id] ?? action.id,
      title: action.title,
      section: ACTIONS,
      icon: action.icon,
      ...(shortcut && { shortcut }),
      run: () => action.run(),
    });
  }
  return list;
}
