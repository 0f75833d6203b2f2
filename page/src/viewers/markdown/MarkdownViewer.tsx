import { useState } from "react";
import { formatCount } from "../format";
import { ContentsMenu, LoadedView, ViewerToolbar, useViewerStats, type Outline } from "../host";
import { useDocumentText } from "../loaders";
import { PlainTextView, useTextCounts } from "../text";
import type { ViewerProps } from "../types";
import { useViewState } from "../viewState";
import { MarkdownPage } from "./MarkdownPage";

/** A Markdown document rendered as a page, or its source text. */
export default function MarkdownViewer({ doc, onOpenPath }: ViewerProps) {
  const loaded = useDocumentText(doc);
  const counts = useTextCounts(loaded.state === "ready" ? loaded.value : undefined);
  useViewerStats(doc, [counts && formatCount(counts.words, "word")]);
  const [source, setSource] = useViewState(doc, "source", false);
  const [outline, setOutline] = useState<Outline<string> | null>(null);

  return (
    <>
      <ViewerToolbar>
        {!source && outline && <ContentsMenu outline={outline} />}
        <div className="segmented" role="radiogroup" aria-label="View">
          <label>
            <input type="radio" name="markdown-view" checked={!source} onChange={() => setSource(false)} />
            Preview
          </label>
          <label>
            <input type="radio" name="markdown-view" checked={source} onChange={() => setSource(true)} />
            Source
          </label>
        </div>
      </ViewerToolbar>
      <LoadedView loaded={loaded}>
        {(text) =>
          source ? (
            <PlainTextView text={text} />
          ) : (
            <MarkdownPage text={text} doc={doc} onOpenPath={onOpenPath} onOutline={setOutline} />
          )
        }
      </LoadedView>
    </>
  );
}
