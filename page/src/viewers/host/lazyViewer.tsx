import { useEffect, useState, type ComponentType } from "react";
import type { ViewerProps } from "../types";
import { LoadingMessage } from "./messages";

type Load = () => Promise<{ default: ComponentType<ViewerProps> }>;

/**
 * A viewer component whose code loads on first use, so that the registry
 * pulls only descriptors into the main bundle. It shows the loading message
 * until the code is in, as a plain state change: a suspended render would
 * hold the viewer back for React's fallback throttle on every first open.
 * A failed load is thrown on render, to the pane's error boundary.
 */
export function lazyViewer(load: Load): ComponentType<ViewerProps> {
  let loaded: ComponentType<ViewerProps> | null = null;
  let pending: Promise<ComponentType<ViewerProps>> | null = null;
  const start = () =>
    (pending ??= load().then(
      (module) => (loaded = module.default),
      (error: unknown) => {
        pending = null; // a later open tries again
        throw error;
      },
    ));

  function LazyViewer(props: ViewerProps) {
    const [state, setState] = useState<{ viewer: ComponentType<ViewerProps> | null; error?: unknown }>(() => ({
      viewer: loaded,
    }));
    useEffect(() => {
      if (state.viewer) return;
      let live = true;
      start().then(
        (viewer) => live && setState({ viewer }),
        (error: unknown) => live && setState({ viewer: null, error }),
      );
      return () => {
        live = false;
      };
    }, [state.viewer]);
    if (state.error !== undefined) throw state.error;
    const Viewer = state.viewer;
    return Viewer ? <Viewer {...props} /> : <LoadingMessage />;
  }
  LazyViewer.preload = () =>
    start().then(
      () => {},
      () => {},
    );
  return LazyViewer;
}

/**
 * Starts loading a lazily loaded viewer's code, if it is one and not in yet;
 * settles once the code is in or failed to load.
 */
export function preloadViewer(component: ComponentType<ViewerProps>): Promise<void> {
  return (component as { preload?: () => Promise<void> }).preload?.() ?? Promise.resolve();
}
