import { Music } from "lucide-react";
import { useRef, useState } from "react";
import {
  durationLine,
  mediaPreload,
  useMediaPlace,
  useSelectWithin,
  useViewerStats,
  versionedMediaUrl,
  ViewerMessage,
  type ViewerProps,
} from "../host";
import "./audio.css";

/** The file name without its last extension. */
export function audioTitle(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

/** A sound with the engine's own controls, resumed where it was left. */
export default function AudioViewer({ doc, zoom }: ViewerProps) {
  // Media play only over the loopback responder, never the custom scheme.
  const src = versionedMediaUrl(doc);
  const { ref, duration } = useMediaPlace<HTMLAudioElement>(doc, src);
  const [failed, setFailed] = useState<string | null>(null);
  const card = useRef<HTMLDivElement>(null);
  useSelectWithin(card);
  const kind = doc.ext.toUpperCase();
  const length = durationLine(duration);
  useViewerStats(doc, [failed !== src && length]);

  if (failed === src)
    return (
      <ViewerMessage
        message={`This sound could not be played. ${kind} files may use a format this system can't play.`}
      />
    );
  return (
    <div className="audio-view">
      <div ref={card} className="audio-card" style={{ zoom }}>
        <div className="audio-art" aria-hidden="true">
          <Music size={56} strokeWidth={1.5} color="white" />
        </div>
        <div className="audio-title">{audioTitle(doc.name)}</div>
        <div className="audio-kind">{length ? `${kind} · ${length}` : kind}</div>
        <audio
          key={src}
          ref={ref}
          className="audio-player"
          src={src}
          controls
          preload={mediaPreload(doc.ext)}
          onError={() => setFailed(src)}
        />
      </div>
    </div>
  );
}
