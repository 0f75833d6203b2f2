import { useCallback, useId, useRef, useState } from "react";
import {
  LoadedView,
  useDocumentText,
  useSelectWithin,
  useViewerStats,
  useViewState,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import { DiagramPicture, type DrawnSize } from "./DiagramPicture";
import "./diagram.css";

const textKinds = new Set(["mmd", "mermaid", "dot", "gv"]);

/** A diagram drawn as one picture; for the text kinds, its source on request. */
export default function DiagramViewer({ doc, zoom }: ViewerProps) {
  const loaded = useDocumentText(doc);
  const [sourceChosen, setSource] = useViewState(doc, "source", false);
  const textKind = textKinds.has(doc.ext);
  const source = textKind && sourceChosen;
  const name = useId();
  const sourceView = useRef<HTMLPreElement>(null);
  useSelectWithin(sourceView);
  const [drawn, setDrawn] = useState<(DrawnSize & { path: string }) | null>(null);
  const onDrawn = useCallback((size: DrawnSize | null) => setDrawn(size && { ...size, path: doc.path }), [doc.path]);
  useViewerStats(doc, [drawn?.path === doc.path && `${Math.round(drawn.width)} × ${Math.round(drawn.height)}`]);

  return (
    <>
      {textKind && (
        <ViewerToolbar>
          <div className="segmented" role="radiogroup" aria-label="View">
            <label>
              <input type="radio" name={name} checked={!source} onChange={() => setSource(false)} />
              Diagram
            </label>
            <label>
              <input type="radio" name={name} checked={source} onChange={() => setSource(true)} />
              Source
            </label>
          </div>
        </ViewerToolbar>
      )}
      <LoadedView loaded={loaded}>
        {(text) =>
          source ? (
            <pre ref={sourceView} className="diagram-source">
              {text}
            </pre>
          ) : (
            <DiagramPicture text={text} doc={doc} zoom={zoom} onDrawn={onDrawn} />
          )
        }
      </LoadedView>
    </>
  );
}
