import { useLayoutEffect, useRef, useState } from "react";
import {
  durationLine,
  mediaPreload,
  LoadingMessage,
  useMediaPlace,
  useViewerStats,
  versionedMediaUrl,
  ViewerMessage,
  type ViewerProps,
} from "../host";
import { type Size, videoSize } from "./fit";
import "./video.css";

/** A video with the engine's own controls, fitted to the pane and resumed where it was left. */
export default function VideoViewer({ doc, zoom }: ViewerProps) {
  // Media play only over the loopback responder, never the custom scheme.
  const src = versionedMediaUrl(doc);
  const { ref, duration, ready } = useMediaPlace<HTMLVideoElement>(doc, src);
  const [natural, setNatural] = useState<(Size & { src: string }) | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [view, setView] = useState<Size>({ w: 0, h: 0 });
  const viewRef = useRef<HTMLDivElement>(null);

  const video = natural?.src === src ? natural : null;
  const size = video ? videoSize(video, view, zoom) : null;
  const broken = failed === src;
  useViewerStats(doc, [
    !broken && durationLine(duration),
    !broken && video && video.w > 0 && `${video.w} × ${video.h}`,
  ]);

  useLayoutEffect(() => {
    const element = viewRef.current;
    if (!element) return;
    const measure = () => setView({ w: element.clientWidth, h: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [broken]);

  if (broken)
    return (
      <ViewerMessage
        message={`This video could not be played. ${doc.ext.toUpperCase()} files may use a format this system can't play.`}
      />
    );
  return (
    <div ref={viewRef} className="video-view">
      {!ready && <LoadingMessage />}
      <div className="video-stage">
        <video
          key={src}
          ref={ref}
          className="video-player"
          src={src}
          controls
          playsInline
          preload={mediaPreload(doc.ext)}
          hidden={!ready}
          style={size ? { width: size.w, height: size.h } : undefined}
          onLoadedMetadata={(event) =>
            setNatural({ src, w: event.currentTarget.videoWidth, h: event.currentTarget.videoHeight })
          }
          onError={() => setFailed(src)}
        />
      </div>
    </div>
  );
}
