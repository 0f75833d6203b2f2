import { shortcutPrefix } from "../../settings";
import { IconButton } from "../kit";
import { MAX_ZOOM, MIN_ZOOM, stepZoom } from "./zoom";

export function ZoomButtons({ zoom, onZoom }: { zoom: number; onZoom: (zoom: number) => void }) {
  return (
    <>
      <IconButton
        label={`Smaller (${shortcutPrefix}-)`}
        icon="zoom-out"
        disabled={zoom <= MIN_ZOOM}
        onClick={() => onZoom(stepZoom(zoom, -1))}
      />
      <IconButton
        label={`Bigger (${shortcutPrefix}+)`}
        icon="zoom-in"
        disabled={zoom >= MAX_ZOOM}
        onClick={() => onZoom(stepZoom(zoom, 1))}
      />
    </>
  );
}
