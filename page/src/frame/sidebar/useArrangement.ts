// The frame's pins and groups, with closing documents that also forgets
// their pins, group places and remembered view state.
import { useCallback, useRef, useState } from "react";
import { purgeViewState } from "../../viewers/viewState";
import { closeDocuments, type FrameState } from "../window/documents";
import { withoutPaths, type Arrangement } from "./groups";

export type Arrange = (change: (a: Arrangement) => Arrangement) => void;

interface ArrangementState {
  arrangement: Arrangement;
  /** Applies the change at once to the latest arrangement. */
  arrange: Arrange;
  latest(): Arrangement;
  close(paths: readonly string[]): void;
}

export function useArrangement(
  frame: () => FrameState,
  update: (change: (state: FrameState) => FrameState) => void,
): ArrangementState {
  const [arrangement, setArrangement] = useState<Arrangement>({ pins: [], groups: [] });
  const ref = useRef(arrangement);
  const arrange = useCallback<Arrange>((change) => {
    ref.current = change(ref.current);
    setArrangement(ref.current);
  }, []);
  const latest = useCallback(() => ref.current, []);
  const close = useCallback(
    (paths: readonly string[]) => {
      const open = new Set(frame().documents.map((d) => d.path));
      update((s) => ({ ...s, ...closeDocuments(s, paths) }));
      for (const path of paths) if (open.has(path)) purgeViewState(path);
      arrange((a) => withoutPaths(a, paths));
    },
    [frame, update, arrange],
  );
  return { arrangement, arrange, latest, close };
}
