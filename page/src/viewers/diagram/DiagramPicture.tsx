import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { type DocumentInfo, LoadingMessage, useSelectWithin, ViewerMessage } from "../host";
import { diagramScale } from "./fit";
import type { RenderedDiagram } from "./render";

export interface DrawnSize {
  width: number;
  height: number;
}

interface DiagramPictureProps {
  text: string;
  doc: DocumentInfo;
  zoom: number;
  onDrawn: (size: DrawnSize | null) => void;
}

type Outcome = { drawn: RenderedDiagram } | { message: string };

function useViewSize(ref: React.RefObject<HTMLElement | null>) {
  const [size, setSize] = useState<DrawnSize | null>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

/** Draws the text by the document's kind and shows it fitted to the view. */
export function DiagramPicture({ text, doc, zoom, onDrawn }: DiagramPictureProps) {
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const view = useRef<HTMLDivElement>(null);
  const viewSize = useViewSize(view);
  useSelectWithin(view);
  const { ext } = doc;

  useEffect(() => {
    const stop = new AbortController();
    import("./render")
      .then(({ renderDiagram }) => renderDiagram(text, ext, stop.signal))
      .then(
        (drawn) => {
          if (stop.signal.aborted) return;
          setOutcome({ drawn });
          onDrawn({ width: drawn.width, height: drawn.height });
        },
        (error: unknown) => {
          if (stop.signal.aborted) return;
          setOutcome({
            message: "This diagram could not be drawn. " + (error instanceof Error ? error.message : String(error)),
          });
          onDrawn(null);
        },
      );
    return () => stop.abort();
  }, [text, ext, onDrawn]);

  const drawn = outcome && "drawn" in outcome ? outcome.drawn : null;
  const scale = drawn ? diagramScale(viewSize, drawn, zoom) : 1;
  return (
    <div className="diagram-view" ref={view}>
      {drawn?.note && <p className="diagram-note">{drawn.note}</p>}
      {drawn && (
        <div className="diagram-stage">
          <img
            className="diagram-picture"
            src={drawn.url}
            alt={doc.name}
            draggable={false}
            style={{ width: drawn.width * scale, height: drawn.height * scale }}
          />
        </div>
      )}
      {outcome === null && <LoadingMessage />}
      {outcome && "message" in outcome && <ViewerMessage message={outcome.message} />}
    </div>
  );
}
