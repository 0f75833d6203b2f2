import { useCallback, useState } from "react";
import type { StatsSink } from "../../viewers/host";

const none: readonly string[] = [];

/**
 * The viewers' status lines by path, the sink the panes hand them to, and a
 * pruner that forgets the lines of every path not in the list (closed documents).
 */
export function useStatsLines(): [
  (path: string | undefined) => readonly string[],
  StatsSink,
  (open: readonly string[]) => void,
] {
  const [lines, setLines] = useState<ReadonlyMap<string, readonly string[]>>(() => new Map());
  const sink = useCallback<StatsSink>((path, next) => {
    setLines((old) => {
      const before = old.get(path) ?? none;
      if (before.length === next.length && before.every((line, i) => line === next[i])) return old;
      const map = new Map(old);
      if (next.length === 0) map.delete(path);
      else map.set(path, next);
      return map;
    });
  }, []);
  const keepOnly = useCallback((open: readonly string[]) => {
    setLines((old) => {
      const keep = new Set(open);
      const gone = [...old.keys()].filter((path) => !keep.has(path));
      if (gone.length === 0) return old;
      const map = new Map(old);
      gone.forEach((path) => map.delete(path));
      return map;
    });
  }, []);
  const linesFor = useCallback(
    (path: string | undefined) => (path === undefined ? none : (lines.get(path) ?? none)),
    [lines],
  );
  return [linesFor, sink, keepOnly];
}
