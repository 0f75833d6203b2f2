import { useContext, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { ToolbarSlotContext } from "./contexts";

/** Puts the viewer's buttons into its pane's toolbar slot. */
export function ViewerToolbar({ children }: { children?: ReactNode }) {
  const slot = useContext(ToolbarSlotContext);
  return slot ? createPortal(children, slot) : null;
}
