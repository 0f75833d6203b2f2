import { lazy, Suspense, type ComponentType } from "react";
import type { ViewerProps } from "../types";
import { LoadingMessage } from "./messages";

/**
 * A viewer component whose code loads on first use, so that the registry
 * pulls only descriptors into the main bundle.
 */
export function lazyViewer(
  load: () => Promise<{ default: ComponentType<ViewerProps> }>,
): ComponentType<ViewerProps> {
  const Lazy = lazy(load);
  return function LazyViewer(props: ViewerProps) {
    return (
      <Suspense fallback={<LoadingMessage />}>
        <Lazy {...props} />
      </Suspense>
    );
  };
}
