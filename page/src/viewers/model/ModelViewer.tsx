import { Grid3x3, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { IconButton } from "../../ground/kit";
import {
  formatCount,
  LoadingMessage,
  useDocumentBytes,
  useViewerStats,
  useViewState,
  ViewerMessage,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import type { ModelScene } from "./scene";
import "./model.css";

/** One model in an orbit view, with a reset button and a wireframe switch. */
export default function ModelViewer({ doc, zoom }: ViewerProps) {
  const loaded = useDocumentBytes(doc);
  const [wireframe, setWireframe] = useViewState(doc, "wireframe", false);
  const stage = useRef<HTMLDivElement>(null);
  const [scene, setScene] = useState<ModelScene | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // Bumped when the engine takes the scene's context away: the scene opens again.
  const [openings, setOpenings] = useState(0);
  const bytes = loaded.state === "ready" ? loaded.value : null;
  const { ext, path } = doc;

  useEffect(() => {
    const container = stage.current;
    if (!bytes || !container) return;
    let live = true;
    let opened: ModelScene | null = null;
    setScene(null);
    setFailure(null);
    import("./scene")
      .then(({ openScene }) => openScene(container, bytes, ext, path, () => live && setOpenings((n) => n + 1)))
      .then(
        (made) => {
          if (!live) return made.dispose();
          opened = made;
          setScene(made);
        },
        (error: unknown) => {
          if (live)
            setFailure("This model could not be shown. " + (error instanceof Error ? error.message : String(error)));
        },
      );
    return () => {
      live = false;
      opened?.dispose();
    };
  }, [bytes, ext, path, openings]);

  useEffect(() => scene?.setZoom(zoom), [scene, zoom]);
  useEffect(() => scene?.setWireframe(wireframe), [scene, wireframe]);
  useViewerStats(doc, [scene && formatCount(scene.triangles, "triangle")]);

  const message = loaded.state === "error" ? loaded.message : failure;
  return (
    <>
      <ViewerToolbar>
        <IconButton label="Reset view" icon={RotateCcw} disabled={!scene} onClick={() => scene?.reset()} />
        <IconButton
          label={wireframe ? "Show solid" : "Show wireframe"}
          icon={Grid3x3}
          className="model-wire"
          aria-pressed={wireframe}
          disabled={!scene}
          onClick={() => setWireframe(!wireframe)}
        />
      </ViewerToolbar>
      <div className="model-view">
        <div className="model-stage" ref={stage} />
        {message ? <ViewerMessage message={message} /> : !scene && <LoadingMessage />}
        {scene && <p className="model-hint">Drag to turn. Scroll to move closer. Right-drag to slide.</p>}
      </div>
    </>
  );
}
