import { useEffect, useRef, useState } from "react";
import {
  type DocumentInfo,
  LoadedView,
  useDocumentBytes,
  useDocumentText,
  useSelectWithin,
  useViewerStats,
  ViewerMessage,
  type ViewerProps,
} from "../host";
import { appName, previewOf } from "./preview";
import "./iwork.css";

/** A Keynote, Pages or Numbers document by the preview picture inside it; text as text. */
export default function IworkViewer({ doc, zoom }: ViewerProps) {
  return doc.isText ? <IworkText doc={doc} /> : <IworkPicture doc={doc} zoom={zoom} />;
}

function IworkText({ doc }: { doc: DocumentInfo }) {
  const loaded = useDocumentText(doc);
  const shown = useRef<HTMLPreElement>(null);
  useSelectWithin(shown);
  return (
    <LoadedView loaded={loaded}>
      {(text) => (
        <pre ref={shown} className="iwork-text">
          {text}
        </pre>
      )}
    </LoadedView>
  );
}

function IworkPicture({ doc, zoom }: { doc: DocumentInfo; zoom: number }) {
  const loaded = useDocumentBytes(doc);
  return <LoadedView loaded={loaded}>{(bytes) => <IworkPreview doc={doc} zoom={zoom} bytes={bytes} />}</LoadedView>;
}

type Shown = { bytes: ArrayBuffer; url: string } | { bytes: ArrayBuffer; error: string };

function IworkPreview({ doc, zoom, bytes }: { doc: DocumentInfo; zoom: number; bytes: ArrayBuffer }) {
  const app = appName(doc.ext);
  const [shown, setShown] = useState<Shown | null>(null);
  const [natural, setNatural] = useState<{ url: string; w: number; h: number } | null>(null);
  const view = useRef<HTMLDivElement>(null);
  useSelectWithin(view);

  useEffect(() => {
    let url: string | null = null;
    try {
      const picture = previewOf(new Uint8Array(bytes), app);
      url = URL.createObjectURL(new Blob([picture as Uint8Array<ArrayBuffer>], { type: "image/jpeg" }));
      setShown({ bytes, url });
    } catch (error) {
      setShown({ bytes, error: error instanceof Error ? error.message : String(error) });
    }
    return () => {
      if (url) URL.revokeObjectURL(url);
    };
  }, [bytes, app]);

  const current = shown?.bytes === bytes ? shown : null;
  const size = current && "url" in current && natural?.url === current.url ? natural : null;
  useViewerStats(doc, [size && `Preview ${size.w} × ${size.h} pixels`]);

  if (current && "error" in current) return <ViewerMessage message={current.error} />;
  return (
    <div ref={view} className="iwork-view">
      <p className="iwork-note">
        This is the preview picture {app} keeps inside the file. Open it in {app} to see all of it.
      </p>
      <div className="iwork-stage">
        {current && (
          <img
            className="iwork-picture"
            src={current.url}
            alt={`Preview of ${doc.name}`}
            // Decoded as it is painted, so it never stays blank after a late decode.
            decoding="sync"
            style={size ? { width: size.w * zoom, maxWidth: zoom <= 1 ? "100%" : "none" } : undefined}
            onLoad={(event) =>
              setNatural({
                url: current.url,
                w: event.currentTarget.naturalWidth,
                h: event.currentTarget.naturalHeight,
              })
            }
          />
        )}
      </div>
    </div>
  );
}
