import { useEffect, useState } from "react";
import type { DocumentInfo } from "../types";

export type Loaded<T> = { state: "loading" } | { state: "ready"; value: T } | { state: "error"; message: string };

/** The text a failure shows: a command's rejection as it stands, an Error as "Kind: message". */
export function failureText(reason: unknown): string {
  return String(reason);
}

/**
 * Runs load(path) at mount and whenever the path or modification time
 * changes. The last result stays shown while a reload runs; results that
 * arrive after a newer request or after unmount are dropped. A value that
 * known() has at mount is shown at once.
 */
export function useLoader<T>(
  doc: Pick<DocumentInfo, "path" | "modified">,
  load: (path: string) => Promise<T>,
  known?: () => T | undefined,
): Loaded<T> {
  const [loaded, setLoaded] = useState<Loaded<T>>(() => {
    const value = known?.();
    return value === undefined ? { state: "loading" } : { state: "ready", value };
  });
  const { path, modified } = doc;
  useEffect(() => {
    let live = true;
    load(path).then(
      (value) =>
        live && setLoaded((old) => (old.state === "ready" && old.value === value ? old : { state: "ready", value })),
      (reason) => live && setLoaded({ state: "error", message: failureText(reason) }),
    );
    return () => {
      live = false;
    };
    // load is a module function of each loader; it never changes.
  }, [path, modified]);
  return loaded;
}
