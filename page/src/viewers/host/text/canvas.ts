// Geometry of a text too tall to lay out whole: blocks stacked in a canvas
// of bounded height, only the ones near the viewport rendered.

/** Layout heights past this break the engine (2^25 - 4). */
export const MAX_LAYOUT_PX = 33_554_428;

/** WebKit paints nothing past half the layout limit. */
export const MAX_PAINT_PX = MAX_LAYOUT_PX / 2;

/** Room kept below the limit for the pane's own padding. */
const SLACK_PX = 4096;

/**
 * Heights for new blocks: those equal to the earlier block at their index
 * keep its height (measured by then), the others get estimate(block).
 */
export function keepHeights<B extends { start: number; text: string }>(
  earlier: { blocks: readonly B[]; heights: ArrayLike<number> } | null,
  blocks: readonly B[],
  estimate: (block: B) => number,
): Float64Array {
  return Float64Array.from(blocks, (block, i) => {
    const old = earlier?.blocks[i];
    return old && old.start === block.start && old.text === block.text ? earlier.heights[i] : estimate(block);
  });
}

/** Offsets of the block tops: prefix[i] is the sum of heights[0..i), prefix[n] the total. */
export function prefixSums(heights: ArrayLike<number>): Float64Array {
  const prefix = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i++) prefix[i + 1] = prefix[i] + heights[i];
  return prefix;
}

/** The block holding offset y: the last i with prefix[i] <= y, within [0, n-1]. */
export function blockAt(prefix: Float64Array, y: number): number {
  const n = prefix.length - 1;
  if (n <= 0) return 0;
  let lo = 0;
  let hi = n - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (prefix[mid] <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The blocks [first, last] to render for a viewport [top, top + height), with margin around it. */
export function blockWindow(
  prefix: Float64Array,
  top: number,
  height: number,
  margin: number,
): { first: number; last: number } {
  return { first: blockAt(prefix, top - margin), last: blockAt(prefix, top + height + margin) };
}

/**
 * The canvas height for a text total px tall at a zoom: the text's own, or
 * the most the engine paints less reserve, the most the rendered blocks may
 * reach past the canvas's end.
 */
export function canvasHeight(total: number, zoom: number, reserve = 0): number {
  return Math.min(total, Math.floor((MAX_PAINT_PX - SLACK_PX) / Math.max(zoom, 1e-3) - reserve));
}

/**
 * The scroll range of the canvas against that of the text, for a viewport
 * of a given height. When the text is taller, canvas positions map to text
 * positions proportionally, so the whole text is reachable by the scrollbar.
 */
interface ScrollMap {
  /** Largest text position (top of the viewport). */
  textMax: number;
  /** Largest canvas position. */
  canvasMax: number;
}

export function scrollMap(total: number, canvas: number, viewport: number): ScrollMap {
  return { textMax: Math.max(0, total - viewport), canvasMax: Math.max(0, canvas - viewport) };
}

/** The text position shown at a canvas scroll position. */
export function toText(map: ScrollMap, canvasPos: number): number {
  if (map.canvasMax <= 0) return 0;
  if (map.canvasMax >= map.textMax) return clamp(canvasPos, 0, map.textMax);
  return clamp((canvasPos / map.canvasMax) * map.textMax, 0, map.textMax);
}

/** The canvas scroll position for a text position. */
export function toCanvas(map: ScrollMap, textPos: number): number {
  if (map.textMax <= 0) return 0;
  if (map.canvasMax >= map.textMax) return clamp(textPos, 0, map.canvasMax);
  return clamp((textPos / map.textMax) * map.canvasMax, 0, map.canvasMax);
}

/**
 * A wheel or key step moves the text by exactly delta px, however large the
 * text; the scrollbar follows proportionally.
 */
export function step(map: ScrollMap, textPos: number, delta: number): { text: number; canvas: number } {
  const text = clamp(textPos + delta, 0, map.textMax);
  return { text, canvas: toCanvas(map, text) };
}

/** Where a text position y is drawn in the canvas while the text at textPos shows at canvasPos. */
export function drawAt(y: number, textPos: number, canvasPos: number): number {
  return y - textPos + canvasPos;
}

/** The step of a scrolling key, in px, for a viewport height; null for other keys. */
export function keyStep(key: string, ctrl: boolean, shift: boolean, viewport: number, total: number): number | null {
  const page = Math.max(40, viewport * 0.9);
  switch (key) {
    case "ArrowDown":
      return ctrl ? null : 40;
    case "ArrowUp":
      return ctrl ? null : -40;
    case "PageDown":
      return page;
    case "PageUp":
      return -page;
    case " ":
      return ctrl ? null : shift ? -page : page;
    case "Home":
      return -total;
    case "End":
      return total;
    default:
      return null;
  }
}

function clamp(x: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, x));
}
