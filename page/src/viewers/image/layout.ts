// Size, panning and centring arithmetic of the picture view.

export type SizeMode = "fit" | "actual";

export interface NaturalSize {
  w: number;
  h: number;
  /** False for a picture with no size of its own (the engine's 300 × 150). */
  known: boolean;
}

export interface Box {
  w: number;
  h: number;
}

/** The stage's padding on both sides. */
export const PADDING = 32;

/** The picture's scale: the zoom, times the fit factor in "fit" mode (fitting only shrinks). */
export function pictureScale(mode: SizeMode, zoom: number, natural: NaturalSize | null, box: Box): number {
  if (mode !== "fit" || !natural || box.w <= 0 || natural.w <= 0 || natural.h <= 0) return zoom;
  const fit = Math.min(1, (box.w - PADDING) / natural.w, (box.h - PADDING) / natural.h);
  return zoom * Math.max(0.01, fit);
}

export function shownSize(natural: NaturalSize, scale: number): Box {
  return { w: Math.round(natural.w * scale), h: Math.round(natural.h * scale) };
}

export function isPannable(shown: Box, box: Box): boolean {
  return shown.w + PADDING > box.w + 1 || shown.h + PADDING > box.h + 1;
}

export function isPixelated(scale: number, ext: string): boolean {
  return scale >= 3 && ext !== "svg";
}

export interface Press {
  /** The press landed on the view itself rather than inside the stage (an overlay scrollbar). */
  onView: boolean;
  button: number;
  pointerType: string;
  /** The press position relative to the view's left and top edges. */
  x: number;
  y: number;
  clientWidth: number;
  clientHeight: number;
}

/** Whether a press starts panning: primary button, mouse or pen, inside the stage, off the scrollbars. */
export function startsPan(press: Press, pannable: boolean): boolean {
  return (
    pannable &&
    !press.onView &&
    press.button === 0 &&
    (press.pointerType === "mouse" || press.pointerType === "pen") &&
    press.x < press.clientWidth &&
    press.y < press.clientHeight
  );
}

interface Scroll {
  scrollLeft: number;
  scrollTop: number;
  scrollWidth: number;
  scrollHeight: number;
  clientWidth: number;
  clientHeight: number;
}

/** The point at the middle of the view, as fractions of the scroll size. */
export function centreOf(s: Scroll): { x: number; y: number } {
  return {
    x: s.scrollWidth > 0 ? (s.scrollLeft + s.clientWidth / 2) / s.scrollWidth : 0.5,
    y: s.scrollHeight > 0 ? (s.scrollTop + s.clientHeight / 2) / s.scrollHeight : 0.5,
  };
}

/** The scroll offsets that bring the centre back to the middle of the view. */
export function scrollFor(centre: { x: number; y: number }, s: Omit<Scroll, "scrollLeft" | "scrollTop">) {
  return {
    left: centre.x * s.scrollWidth - s.clientWidth / 2,
    top: centre.y * s.scrollHeight - s.clientHeight / 2,
  };
}
