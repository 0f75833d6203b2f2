import { useEffect, useRef, type KeyboardEventHandler, type ReactNode } from "react";
import { firstFocus, restoreFocus } from "./focus";

export interface PopoverProps {
  open: boolean;
  onClose: () => void;
  label: string;
  className?: string;
  children?: ReactNode;
  onKeyDown?: KeyboardEventHandler<HTMLDivElement>;
}

/**
 * A dialog anchored in its parent element. A press outside that parent
 * (which holds the button that opened it) or Escape closes it. It takes the
 * focus while open and gives it back when it closes.
 */
export function Popover({ open, onClose, label, className = "", children, onKeyDown }: PopoverProps) {
  const ref = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const opener = useRef<Element | null>(null);

  useEffect(() => {
    if (!open) return;
    const doc = ref.current?.ownerDocument ?? document;
    const box = ref.current;
    // A second run of this effect (StrictMode) finds the focus already inside.
    if (box && !box.contains(doc.activeElement)) {
      opener.current = doc.activeElement;
      firstFocus(box)?.focus({ preventScroll: true });
    }
    const onPress = (event: MouseEvent) => {
      const anchor = ref.current?.parentElement;
      if (anchor && event.target instanceof Node && anchor.contains(event.target)) return;
      close.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    doc.addEventListener("mousedown", onPress);
    doc.addEventListener("keydown", onKey);
    return () => {
      doc.removeEventListener("mousedown", onPress);
      doc.removeEventListener("keydown", onKey);
      restoreFocus(opener.current, doc);
    };
  }, [open]);

  if (!open) return null;
  return (
    <div ref={ref} role="dialog" aria-label={label} className={`popover ${className}`.trim()} onKeyDown={onKeyDown}>
      {children}
    </div>
  );
}
