import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type PointerEvent } from "react";
import { type DocumentInfo, LoadingMessage, useViewerStats, useViewState, ViewerMessage, ViewerToolbar } from "../host";
import { takeDecodedEarly, takeEarly, type DecodedFit } from "./early";
import { fetchFittedPicture, previewBox, previewSuffices } from "./fittedPreview";
import { loadFailureMessage } from "./formats";
import {
  centreOf,
  isPannable,
  isPixelated,
  pictureScale,
  scrollFor,
  shownSize,
  startsPan,
  type Box,
  type NaturalSize,
  type SizeMode,
} from "./layout";
import { svgHasSize } from "./svgSize";
import "./image.css";

interface PictureViewProps {
  doc: DocumentInfo;
  zoom: number;
  src: string;
  /** Show a picture the shell decodes to the fitted size first, the file only when that is not sharp enough. */
  fitFirst?: boolean;
}

// The fitted picture of one src: asked for, there (its own pixels once loaded), or none to be had.
type Preview =
  | { src: string; state: "asked" | "none" }
  | { src: string; state: "ready"; url: string; full: Box; w: number; h: number };

const choices: { mode: SizeMode; label: string; tip: string }[] = [
  { mode: "fit", label: "Fit", tip: "Fit the whole picture in the window" },
  { mode: "actual", label: "Actual size", tip: "One pixel of the picture to one point on screen" },
];

function SizeChoice({ mode, onChange }: { mode: SizeMode; onChange: (mode: SizeMode) => void }) {
  const name = useId();
  return (
    <div role="radiogroup" aria-label="Picture size" className="segmented image-size-choice">
      {choices.map((choice) => (
        <label key={choice.mode} data-tooltip={choice.tip} data-placement="bottom">
          <input
            type="radio"
            name={name}
            value={choice.mode}
            checked={mode === choice.mode}
            onChange={() => onChange(choice.mode)}
          />
          {choice.label}
        </label>
      ))}
    </div>
  );
}

/** For an SVG: whether the file states its own size; undefined while it is read. */
function useSvgKnown(ext: string, src: string): boolean | undefined {
  const [answer, setAnswer] = useState<{ src: string; known: boolean } | null>(null);
  useEffect(() => {
    if (ext !== "svg") return;
    let live = true;
    fetch(src, { cache: "no-store" })
      .then((response) => (response.ok ? response.text() : ""))
      .then(
        (text) => live && setAnswer({ src, known: svgHasSize(text) }),
        () => live && setAnswer({ src, known: false }),
      );
    return () => {
      live = false;
    };
  }, [ext, src]);
  if (ext !== "svg") return true;
  return answer?.src === src ? answer.known : undefined;
}

interface Drag {
  x: number;
  y: number;
  left: number;
  top: number;
}

/** One picture, fitted or at actual size, panned by dragging. */
export function PictureView({ doc, zoom, src, fitFirst = false }: PictureViewProps) {
  const [mode, setMode] = useViewState<SizeMode>(doc, "size", "fit");
  const [loaded, setLoaded] = useState<{ src: string; w: number; h: number } | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [measured, setBox] = useState<Box | null>(null);
  // A fitted picture already decoded before the mount is shown from the first render.
  const [inHand] = useState<DecodedFit | null>(() => (fitFirst && mode === "fit" ? takeDecodedEarly(doc.path) : null));
  const firstPicture = useRef(inHand);
  const [preview, setPreview] = useState<Preview | null>(() =>
    inHand ? { src, state: "ready", url: inHand.url, full: inHand.full, w: inHand.w, h: inHand.h } : null,
  );
  const [fullFor, setFullFor] = useState<string | null>(null);
  const [fullReady, setFullReady] = useState<string | null>(null);
  const [panning, setPanning] = useState(false);
  const viewRef = useRef<HTMLDivElement>(null);
  const centre = useRef({ x: 0.5, y: 0.5 });
  const drag = useRef<Drag | null>(null);
  const svgKnown = useSvgKnown(doc.ext, src);
  const box = measured ?? { w: 0, h: 0 };
  const ratio = window.devicePixelRatio || 1;
  const asking = useRef({ box, mode, ratio });
  asking.current = { box, mode, ratio };

  const ownPreview = fitFirst && preview?.src === src ? preview : null;
  const ready = ownPreview?.state === "ready" ? ownPreview : null;
  const fullShown = fullReady === src || !ready;
  const natural: NaturalSize | null =
    ready && ready.w > 0 && !fullShown
      ? { ...ready.full, known: true }
      : loaded?.src === src
        ? { w: loaded.w, h: loaded.h, known: loaded.w > 0 && svgKnown === true }
        : null;
  const size = natural && natural.w > 0 ? natural : natural && { w: 300, h: 150, known: false };
  const measuredYet = measured !== null;
  const scale = pictureScale(mode, zoom, size, box);
  // Nothing is sized before the view is measured, which is before the first paint.
  const shown = size && measuredYet ? shownSize(size, scale) : null;
  const pannable = shown ? isPannable(shown, box) : false;
  // The file's picture is decoded only when the fitted one would blur.
  const needFull = fitFirst
    ? ownPreview?.state === "none" || (!!ready && ready.w > 0 && !!shown && !previewSuffices(ready, shown, ratio))
    : true;
  const fullInUse = needFull || fullFor === src;

  useEffect(() => {
    if (needFull && fullFor !== src) setFullFor(src);
  }, [needFull, fullFor, src]);

  useEffect(() => {
    if (!fitFirst || !measuredYet) return;
    const { box, mode, ratio } = asking.current;
    // The picture taken at the first render is this effect's on its first run only.
    const first = firstPicture.current;
    firstPicture.current = null;
    const early = first ? Promise.resolve(first) : takeEarly(doc.path);
    const ask = mode === "fit" ? previewBox(box, ratio) : null;
    if (!ask) {
      early?.then(
        (got) => URL.revokeObjectURL(got.url),
        () => undefined,
      );
      setPreview({ src, state: "none" });
      return;
    }
    if (first) return () => URL.revokeObjectURL(first.url);
    let live = true;
    let url: string | null = null;
    setPreview({ src, state: "asked" });
    (early ?? fetchFittedPicture(doc.path, ask)).then(
      (got) => {
        if (!live) return URL.revokeObjectURL(got.url);
        url = got.url;
        setPreview({ src, state: "ready", url: got.url, full: got.full, w: 0, h: 0 });
      },
      () => live && setPreview({ src, state: "none" }),
    );
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [fitFirst, measuredYet, src, doc.path]);

  // Once the file's picture is on screen the fitted one is let go.
  useEffect(() => {
    if (ready && fullReady === src) URL.revokeObjectURL(ready.url);
  }, [ready, fullReady, src]);

  useViewerStats(doc, [size?.known && `${size.w} × ${size.h} pixels`]);

  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const measure = () => setBox({ w: view.clientWidth, h: view.clientHeight });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(view);
    return () => observer.disconnect();
  }, []);

  // Keep the same point of the picture in the middle when its shown size changes.
  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view || !shown) return;
    const { left, top } = scrollFor(centre.current, view);
    view.scrollLeft = left;
    view.scrollTop = top;
  }, [shown?.w, shown?.h, box.w, box.h]);

  const onScroll = useCallback(() => {
    const view = viewRef.current;
    if (view) centre.current = centreOf(view);
  }, []);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    const view = event.currentTarget;
    const rect = view.getBoundingClientRect();
    const press = {
      onView: event.target === view,
      button: event.button,
      pointerType: event.pointerType,
      x: event.clientX - rect.left,
      y: event.clientY - rect.top,
      clientWidth: view.clientWidth,
      clientHeight: view.clientHeight,
    };
    if (!startsPan(press, pannable)) return;
    event.preventDefault();
    view.setPointerCapture?.(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, left: view.scrollLeft, top: view.scrollTop };
    setPanning(true);
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const at = drag.current;
    if (!at) return;
    const view = event.currentTarget;
    view.scrollLeft = at.left - (event.clientX - at.x);
    view.scrollTop = at.top - (event.clientY - at.y);
  };

  const endDrag = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    drag.current = null;
    setPanning(false);
    const view = event.currentTarget;
    if (view.hasPointerCapture?.(event.pointerId)) view.releasePointerCapture(event.pointerId);
  };

  const viewClass = ["image-view", pannable && "image-can-pan", panning && "image-panning"].filter(Boolean).join(" ");
  const pictureClass = isPixelated(scale, doc.ext) ? "image-picture image-pixelated" : "image-picture";

  return (
    <>
      <ViewerToolbar>
        <SizeChoice mode={mode} onChange={setMode} />
      </ViewerToolbar>
      <div
        ref={viewRef}
        className={viewClass}
        onScroll={onScroll}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      >
        {failed === src ? (
          <ViewerMessage message={loadFailureMessage(doc.ext)} />
        ) : (
          <>
            {!shown && !(ready && !measuredYet) && <LoadingMessage />}
            <div className="image-stage">
              {ready && !fullShown && (
                <img
                  className={pictureClass}
                  src={ready.url}
                  alt={doc.name}
                  draggable={false}
                  hidden={!shown}
                  style={shown ? { width: shown.w, height: shown.h } : undefined}
                  onLoad={(event) => {
                    const img = event.currentTarget;
                    if (img.naturalWidth === ready.w && img.naturalHeight === ready.h) return;
                    setPreview({ ...ready, w: img.naturalWidth, h: img.naturalHeight });
                  }}
                  onError={() => setPreview({ src, state: "none" })}
                />
              )}
              {fullInUse && (
                // Over the fitted picture, which shows through until this one is decoded.
                <img
                  className={fullShown ? pictureClass : `${pictureClass} image-over`}
                  src={src}
                  alt={fullShown ? doc.name : ""}
                  draggable={false}
                  hidden={!shown}
                  style={shown ? { width: shown.w, height: shown.h } : undefined}
                  onLoad={(event) => {
                    const img = event.currentTarget;
                    setLoaded({ src, w: img.naturalWidth, h: img.naturalHeight });
                    if (!ready) return;
                    const decoded = typeof img.decode === "function" ? img.decode() : Promise.resolve();
                    decoded.catch(() => {}).then(() => setFullReady(src));
                  }}
                  onError={() => setFailed(src)}
                />
              )}
            </div>
          </>
        )}
      </div>
    </>
  );
}
