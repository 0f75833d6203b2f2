export interface Size {
  w: number;
  h: number;
}

/**
 * The video's shown size: shrunk to fit the view less its padding, never
 * grown, then times the pane's zoom. Null while either size is unknown, and
 * for a video without a picture, which keeps the element's own size.
 */
export function videoSize(video: Size, view: Size, zoom: number): Size | null {
  if (!(video.w > 0 && video.h > 0 && view.w > 0)) return null;
  const fit = Math.min(1, (view.w - 32) / video.w, (view.h - 32) / video.h);
  const scale = Math.max(0.05, fit) * zoom;
  return { w: Math.round(video.w * scale), h: Math.round(video.h * scale) };
}
