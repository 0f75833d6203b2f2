import { useEffect } from "react";
import { formatCount, LoadedView, useDocumentText, useViewerStats, type ViewerProps, warmCountWorker } from "../host";
import { PlainTextView, useTextCounts } from "../host/text";
import { useTextHead } from "./useTextHead";

/** Any text document as it is, with its word and line counts. */
export default function TextViewer({ doc, zoom }: ViewerProps) {
  const loaded = useDocumentText(doc);
  // A long text shows its first lines while the shell reads the rest.
  const head = useTextHead(doc, loaded.state === "loading");
  // The worker starts while the shell reads the text.
  useEffect(warmCountWorker, []);
  const counts = useTextCounts(loaded.state === "ready" ? loaded.value : undefined);
  useViewerStats(doc, [counts && formatCount(counts.words, "word"), counts && formatCount(counts.lines, "line")]);
  if (head !== null) return <PlainTextView text={head} zoom={zoom} />;
  return <LoadedView loaded={loaded}>{(text) => <PlainTextView text={text} zoom={zoom} />}</LoadedView>;
}
