import { useEffect } from "react";
import { warmCountWorker } from "../../workers/countWorker";
import { formatCount } from "../format";
import { LoadedView, useViewerStats } from "../host";
import { useDocumentText } from "../loaders";
import type { ViewerProps } from "../types";
import { PlainTextView } from "./PlainTextView";
import { useTextCounts } from "./useTextCounts";

/** Any text document as it is, with its word and line counts. */
export default function TextViewer({ doc, zoom }: ViewerProps) {
  const loaded = useDocumentText(doc);
  // The worker starts while the shell reads the text.
  useEffect(warmCountWorker, []);
  const counts = useTextCounts(loaded.state === "ready" ? loaded.value : undefined);
  useViewerStats(doc, [
    counts && formatCount(counts.words, "word"),
    counts && formatCount(counts.lines, "line"),
  ]);
  return <LoadedView loaded={loaded}>{(text) => <PlainTextView text={text} zoom={zoom} />}</LoadedView>;
}
