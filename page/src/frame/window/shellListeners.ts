// The frame's listeners on the shell. Each one reads its handler through a
// ref, and a listener that arrives after the effect was cleaned up is
// removed at once, so a StrictMode remount leaves exactly one behind.
import { useEffect, useRef } from "react";
import { currentWindow, inShell, invoke, listen, onDragDrop, type DragDrop, type Unlisten } from "../../ground/bridge";
import { takeEarlyOpened } from "./earlyOpen";

function keep(pending: Promise<Unlisten>): () => void {
  let stop: Unlisten | undefined;
  let gone = false;
  void pending.then((unlisten) => {
    if (gone) unlisten();
    else stop = unlisten;
  });
  return () => {
    gone = true;
    stop?.();
  };
}

/**
 * Takes the shell's queue of opened files now and on every "files-opened".
 * Taking empties the queue, so every answer is handed on, even one that
 * arrives after a cleanup. A rejected take is left to the window's error hooks.
 */
export function useOpenedFiles(open: (paths: string[]) => void): void {
  const latest = useRef(open);
  latest.current = open;
  useEffect(() => {
    if (!inShell) return;
    const take = (early: Promise<string[]> | null = null) => {
      void (early ?? invoke("take_opened_files")).then((paths) => {
        if (paths.length > 0) latest.current(paths);
      });
    };
    const release = keep(listen("files-opened", () => take()));
    take(takeEarlyOpened());
    return release;
  }, []);
}

/** Files dragged over the window (enter, leave) and dropped on it. */
export function useDragDrop(handle: (e: DragDrop) => void): void {
  const latest = useRef(handle);
  latest.current = handle;
  useEffect(() => {
    if (!inShell) return;
    return keep(onDragDrop((e) => latest.current(e)));
  }, []);
}

/** Asks the shell for its start options once; a rejection is ignored. */
export function useDevStart(apply: (answer: unknown) => void): void {
  const latest = useRef(apply);
  latest.current = apply;
  const asked = useRef(false);
  useEffect(() => {
    if (!inShell || asked.current) return;
    asked.current = true;
    invoke("dev_start").then(
      (answer) => latest.current(answer),
      () => {},
    );
  }, []);
}

/** Paths a pop-out window sends back ("open-paths"); the window then asks for the focus. */
export function useOpenPathsEvent(open: (paths: string[]) => void): void {
  const latest = useRef(open);
  latest.current = open;
  useEffect(() => {
    if (!inShell) return;
    return keep(
      listen<unknown>("open-paths", ({ payload }) => {
        const paths = Array.isArray(payload) ? payload.filter((p): p is string => typeof p === "string") : [];
        if (paths.length === 0) return;
        latest.current(paths);
        currentWindow()
          .setFocus()
          .catch((e: unknown) => console.warn(`Window focus: ${String(e)}`));
      }),
    );
  }, []);
}
