import { useCallback, useState } from "react";
import type { StatsSink } from "../../viewers/host";

const none: readonly string[] = [];

/** The viewers' status lines by path, and the sink the panes hand them to. */
export function useStatsLines(): [(path: string | undefined) => readonly string[], StatsSink] {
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
  const linesFor = useCallback((path: string | undefined) => (path === undefined ? none : (lines.get(path) ?? none)), [lines]);
  return [linesFor, sink];
}
