import { useId, useState } from "react";
import {
  ContentsMenu,
  formatCount,
  LoadedView,
  type Outline,
  useDocumentText,
  useViewerStats,
  useViewState,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import { PlainTextView, useTextCounts } from "../host/text";
import { MarkdownPage } from "./MarkdownPage";

/** A Markdown document rendered as a page, or its source text. */
export default function MarkdownViewer({ doc, onOpenPath }: ViewerProps) {
  const loaded = useDocumentText(doc);
  const counts = useTextCounts(loaded.state === "ready" ? loaded.value : undefined);
  useViewerStats(doc, [counts && formatCount(counts.words, "word")]);
  const [source, setSource] = useViewState(doc, "source", false);
  const [outline, setOutline] = useState<Outline<string> | null>(null);
  const group = useId();

  return (
    <>
      <ViewerToolbar>
        {!source && outline && <ContentsMenu outline={outline} />}
        <div className="segmented" role="radiogroup" aria-label="View">
          <label>
            <input type="radio" name={group} checked={!source} onChange={() => setSource(false)} />
            Preview
          </label>
          <label>
            <input type="radio" name={group} checked={source} onChange={() => setSource(true)} />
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
