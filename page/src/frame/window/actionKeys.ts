// The frame actions' ids and their shortcut keys; plain data, so the key
// handling loads without the rest of the frame.
export type FrameActionId =
  | "open"
  | "split"
  | "pop"
  | "zoom-in"
  | "zoom-out"
  | "zoom-reset"
  | "sidebar"
  | "close"
  | "defaults"
  | "clear-recent"
  | "commands";

const keys: Partial<Record<FrameActionId, readonly string[]>> = {
  open: ["o"],
  split: ["\\"],
  "zoom-in": ["+", "="],
  "zoom-out": ["-"],
  "zoom-reset": ["0"],
  commands: ["k"],
};

export const keysOf = (id: FrameActionId): readonly string[] => keys[id] ?? [];

/** Each shortcut key to its action. */
export const shortcutKeys: ReadonlyMap<string, FrameActionId> = new Map(
  Object.entries(keys).flatMap(([id, list]) => (list ?? []).map((key) => [key, id as FrameActionId] as const)),
);
