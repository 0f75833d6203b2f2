// Where pages sit on the desk, and which of them the reader is at.

export interface PageSize {
  /** Width and height at scale 1. */
  w: number;
  h: number;
}

export interface Layout {
  scale: number;
  /** Top of every page box inside the sheet, in pixels. */
  tops: number[];
  /** Height of every page box, in pixels. */
  heights: number[];
  height: number;
  /** The sheet's minimum width. */
  width: number;
}

/** The page under the desk's top edge, and how far down it that edge is (0..1). */
export interface Place {
  page: number;
  frac: number;
}

/** Pages that draw (first..last) and pages that exist as elements (keepFirst..keepLast). */
export interface PageWindow {
  first: number;
  last: number;
  keepFirst: number;
  keepLast: number;
}

const EDGE = 24;
const GAP = 16;
const WIDEST_FIT = 980;
const ROOM = 48;
// Taller boxes are cut by the web view; every page must stay reachable.
const SHEET_LIMIT = 33_554_000;
const MAX_CANVAS_PIXELS = 16_000_000;

export function computeLayout(sizes: readonly PageSize[], deskWidth: number, zoom: number): Layout {
  const n = sizes.length;
  // A loop, not a spread: the engine takes at most some 65,000 arguments.
  let maxW = 0;
  for (const size of sizes) maxW = Math.max(maxW, size.w);
  let scale = zoom * (deskWidth > 0 && maxW > 0 ? Math.max(0.1, Math.min(deskWidth - ROOM, WIDEST_FIT) / maxW) : 1);
  const sumH = sizes.reduce((sum, s) => sum + s.h, 0);
  if (sumH > 0) scale = Math.min(scale, (SHEET_LIMIT - 2 * EDGE - GAP * (n - 1) - n) / sumH);
  const tops: number[] = [];
  const heights = sizes.map((s) => Math.round(s.h * scale));
  let top = EDGE;
  for (let i = 0; i < n; i++) {
    tops.push(top);
    top += heights[i] + GAP;
  }
  const height = n ? tops[n - 1] + heights[n - 1] + EDGE : 2 * EDGE;
  return { scale, tops, heights, height, width: Math.round(maxW * scale) + ROOM };
}

/** The largest index whose top less half a gap is at or above y; 0 when none is. */
export function pageAt(tops: readonly number[], y: number): number {
  let lo = 0;
  let hi = tops.length - 1;
  let found = 0;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] - GAP / 2 <= y) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found;
}

interface Measure {
  place: Place;
  current: number;
  window: PageWindow;
}

/** What a scroll position means: scrollTop t, client height v, scroll height. */
export function measure(layout: Layout, t: number, v: number, scrollHeight: number): Measure {
  const { tops, heights } = layout;
  const page = pageAt(tops, t);
  const frac = heights[page] ? (t - tops[page]) / heights[page] : 0;
  const current = t + v >= scrollHeight - 2 ? Math.max(0, tops.length - 1) : pageAt(tops, t + 0.35 * v);
  return {
    place: { page, frac },
    current,
    window: {
      first: pageAt(tops, t - v),
      last: pageAt(tops, t + 2 * v),
      keepFirst: pageAt(tops, t - 3 * v),
      keepLast: pageAt(tops, t + 4 * v),
    },
  };
}

export function sameWindow(a: PageWindow, b: PageWindow): boolean {
  return a.first === b.first && a.last === b.last && a.keepFirst === b.keepFirst && a.keepLast === b.keepLast;
}

/** The scroll offset of a remembered place; a negative one clamps to the top. */
export function placeOffset(layout: Layout, place: Place): number {
  const n = layout.tops.length;
  if (n === 0) return 0;
  const page = Math.max(0, Math.min(place.page, n - 1));
  return Math.max(0, layout.tops[page] + place.frac * layout.heights[page]);
}

/** The scroll offset that shows a page, frac of the way down it; half a gap above a page top. */
export function pageOffset(layout: Layout, index: number, frac = 0): number {
  const n = layout.tops.length;
  if (n === 0) return 0;
  const page = Math.max(0, Math.min(index, n - 1));
  return layout.tops[page] + frac * layout.heights[page] - (frac === 0 ? GAP / 2 : 0);
}

/** Device pixels per CSS pixel for a page canvas, so that none holds more than 16 M pixels. */
export function pixelRatio(dpr: number | undefined, width: number, height: number): number {
  return Math.min(dpr || 1, Math.sqrt(MAX_CANVAS_PIXELS / (width * height)));
}
