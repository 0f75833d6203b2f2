import { IconButton } from "../../ground/kit";
import { buttonLabel } from "./actions";
import { MAX_ZOOM, MIN_ZOOM, stepZoom } from "./zoom";

export function ZoomButtons({ zoom, onZoom }: { zoom: number; onZoom: (zoom: number) => void }) {
  return (
    <>
      <IconButton
        label={buttonLabel("zoom-out")}
        icon="zoom-out"
        disabled={zoom <= MIN_ZOOM}
        onClick={() => onZoom(stepZoom(zoom, -1))}
      />
      <IconButton
        label={buttonLabel("zoom-in")}
        icon="zoom-in"
        disabled={zoom >= MAX_ZOOM}
        onClick={() => onZoom(stepZoom(zoom, 1))}
      />
    </>
  );
}
