import { useCallback, useState } from "react";
import type { DocumentInfo } from "./types";

// Per-document view state (page, zoom mode, scroll place...) for the life of
// the page. Never stored; each window has its own.
const store = new Map<string, unknown>();

const keyOf = (path: string, name: string) => `${path}\n${name}`;

function read<T>(key: string, fallback: T): T {
  return store.has(key) ? (store.get(key) as T) : fallback;
}

/** A value remembered for this document while it stays open. */
export function useViewState<T>(doc: Pick<DocumentInfo, "path">, name: string, fallback: T): [T, (value: T) => void] {
  const key = keyOf(doc.path, name);
  const [shown, setShown] = useState(() => ({ key, value: read(key, fallback) }));
  // Another document or name: read again from the map.
  const value = shown.key === key ? shown.value : read(key, fallback);
  const set = useCallback(
    (value: T) => {
      store.set(key, value);
      setShown({ key, value });
    },
    [key],
  );
  return [value, set];
}

/** Forgets everything remembered for a closed document. */
export function purgeViewState(path: string): void {
  const prefix = path + "\n";
  for (const key of [...store.keys()]) if (key.startsWith(prefix)) store.delete(key);
}
