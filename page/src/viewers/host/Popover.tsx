import { useEffect, useRef, type ReactNode } from "react";

export interface PopoverProps {
  open: boolean;
  onClose: () => void;
  label: string;
  className?: string;
  children?: ReactNode;
}

/**
 * A dialog anchored in its parent element. A press outside that parent
 * (which holds the button that opened it) or Escape closes it.
 */
export function Popover({ open, onClose, label, className = "", children }: PopoverProps) {
  const ref = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    if (!open) return;
    const doc = ref.current?.ownerDocument ?? document;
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
    };
  }, [open]);

  if (!open) return null;
  return (
    <div ref={ref} role="dialog" aria-label={label} className={`popover ${className}`.trim()}>
      {children}
    </div>
  );
}
