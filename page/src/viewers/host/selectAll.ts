// Select all over a viewer's whole text: a state, not a DOM range, since a
// range over a large text makes the engine lay out all of it (and parts of
// it may not even be in the document).

export type SelectAllInput =
  | { kind: "pointer" }
  | {
      kind: "key";
      key: string;
      ctrl: boolean;
      alt: boolean;
      meta: boolean;
      /** The viewer's pane has the keyboard and the focus is not in a field. */
      ours: boolean;
    };

export interface SelectAllStep {
  selected: boolean;
  /** The key is the viewer's: its default is prevented. */
  take: boolean;
  /** Write the whole text to the clipboard. */
  copy: boolean;
}

const MODIFIERS = new Set(["Control", "Shift", "Alt", "Meta", "AltGraph", "CapsLock", "OS"]);

export function selectAllStep(selected: boolean, input: SelectAllInput): SelectAllStep {
  const none = { selected: false, take: false, copy: false };
  if (input.kind === "pointer") return none;
  // Pressing Ctrl on the way to Ctrl+C keeps the selection.
  if (MODIFIERS.has(input.key)) return { selected, take: false, copy: false };
  const plainCtrl = input.ctrl && !input.alt && !input.meta;
  const key = input.key.toLowerCase();
  if (input.ours && plainCtrl && key === "a") return { selected: true, take: true, copy: false };
  if (selected && input.ours && plainCtrl && key === "c") return { selected: true, take: true, copy: true };
  return none;
}

const NOT_TYPED = new Set(["radio", "checkbox", "button", "submit", "reset", "range", "color", "file", "image"]);

/** Whether the focus is in something that takes typing. */
export function focusInField(doc: Document): boolean {
  const el = doc.activeElement as HTMLElement | null;
  if (!el) return false;
  if (el.tagName === "INPUT") return !NOT_TYPED.has((el as HTMLInputElement).type);
  return el.isContentEditable || /^(TEXTAREA|SELECT)$/.test(el.tagName);
}

/** The step a key press takes, for a viewer whose pane has the keyboard when `active`. */
export function keyStep(selected: boolean, event: KeyboardEvent, active: boolean): SelectAllStep {
  return selectAllStep(selected, {
    kind: "key",
    key: event.key,
    ctrl: event.ctrlKey,
    alt: event.altKey,
    meta: event.metaKey,
    ours: active && !focusInField(document),
  });
}
