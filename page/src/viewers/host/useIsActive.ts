import { useCallback, useContext, useLayoutEffect, useRef } from "react";
import { ActiveContext } from "./contexts";

/** A stable function answering whether the viewer's pane has the keyboard now. */
export function useIsActive(): () => boolean {
  const active = useContext(ActiveContext);
  const ref = useRef(active);
  useLayoutEffect(() => {
    ref.current = active;
  }, [active]);
  return useCallback(() => ref.current, []);
}
