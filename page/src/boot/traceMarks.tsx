import { useLayoutEffect } from "react";

// Start-up marks ("kelvara:<name>") that a tracing shell reads from the
// performance timeline; a plain mark otherwise, nothing is sent.
export function traceMark(name: string): void {
  if (typeof performance !== "undefined" && typeof performance.mark === "function") performance.mark(`kelvara:${name}`);
}

/** Marks the first commit of the tree it sits in. */
export function CommitMark(): null {
  useLayoutEffect(() => traceMark("commit"), []);
  return null;
}
