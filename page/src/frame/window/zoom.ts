import { zoomSteps } from "../../settings";

export const MIN_ZOOM = zoomSteps[0];
export const MAX_ZOOM = zoomSteps[zoomSteps.length - 1];

/** One step up (+1) or down (-1) the zoom steps; the ends stay where they are. */
export function stepZoom(zoom: number, direction: 1 | -1): number {
  let index = (zoomSteps as readonly number[]).indexOf(zoom);
  if (index < 0) index = (zoomSteps as readonly number[]).indexOf(1);
  const next = Math.min(Math.max(index + direction, 0), zoomSteps.length - 1);
  return zoomSteps[next];
}
