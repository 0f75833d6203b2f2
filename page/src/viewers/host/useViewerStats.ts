import { useContext, useEffect } from "react";
import type { DocumentInfo } from "../types";
import { StatsSinkContext } from "./contexts";

/** Hands the document's status lines to the status bar; falsy lines are left out. */
export function useViewerStats(
  doc: Pick<DocumentInfo, "path">,
  lines: ReadonlyArray<string | false | null | undefined | 0>,
): void {
  const sink = useContext(StatsSinkContext);
  const kept = lines.filter((line): line is string => Boolean(line));
  // Compared as one text, so a re-render with the same lines sends nothing.
  const joined = kept.join("\n");
  const { path } = doc;
  useEffect(() => {
    sink(path, joined === "" ? [] : joined.split("\n"));
  }, [sink, path, joined]);
}
