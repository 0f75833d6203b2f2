// Where the keyboard goes when a menu or popover closes, and the keys that
// move through a menu's rows.
import type { KeyboardEvent } from "react";

const tabbable =
  'button:not(:disabled), a[href], input:not(:disabled), select, textarea, [tabindex]:not([tabindex="-1"])';

/** The focused pane's document: the page that scrolls, or the view of a viewer that scrolls itself. */
export function focusDocument(doc: Document = document): void {
  const page = doc.querySelector<HTMLElement>(".pane.active .page");
  if (!page) return;
  const view = page.classList.contains("full")
    ? page.querySelector<HTMLElement>('[tabindex]:not([tabindex="-1"])')
    : null;
  (view ?? page).focus({ preventScroll: true });
}

/**
 * After a menu closed: unless the user already put the focus somewhere,
 * back to the element that had it when the menu opened, or to the document
 * when that element is gone.
 */
export function restoreFocus(opener: Element | null, doc: Document = document): void {
  const active = doc.activeElement;
  if (active && active !== doc.body && active.isConnected) return;
  if (opener instanceof HTMLElement && opener !== doc.body && opener.isConnected) opener.focus({ preventScroll: true });
  else focusDocument(doc);
}

/** The element a popover puts the focus on when it opens: the current row, the chosen option, or the first control. */
export function firstFocus(box: HTMLElement): HTMLElement | null {
  return (
    box.querySelector<HTMLElement>('[aria-current="location"]') ??
    box.querySelector<HTMLElement>("input:checked") ??
    box.querySelector<HTMLElement>(tabbable)
  );
}

const menuKeys = new Set(["ArrowDown", "ArrowUp", "Home", "End"]);

/** Up and Down (wrapping), Home and End between the enabled rows of the element handling the keys. */
export function moveInMenu(event: KeyboardEvent<HTMLElement>): void {
  if (!menuKeys.has(event.key) || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const rows = [...event.currentTarget.querySelectorAll<HTMLElement>("button.row:not(:disabled)")];
  if (rows.length === 0) return;
  const at = rows.indexOf(event.target as HTMLElement);
  const last = rows.length - 1;
  const next =
    event.key === "Home"
      ? 0
      : event.key === "End"
        ? last
        : event.key === "ArrowDown"
          ? (at + 1) % rows.length
          : at <= 0
            ? last
            : at - 1;
  event.preventDefault();
  event.stopPropagation();
  rows[next].focus({ preventScroll: true });
  rows[next].scrollIntoView?.({ block: "nearest" });
}
