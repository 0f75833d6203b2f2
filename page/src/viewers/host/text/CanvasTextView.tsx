import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef } from "react";
import { focusInField } from "../selectAll";
import { useIsActive } from "../useIsActive";
import {
  blockAt,
  blockWindow,
  canvasHeight,
  drawAt,
  keyStep,
  prefixSums,
  scrollMap,
  step,
  toCanvas,
  toText,
} from "./canvas";
import { chunkText, estimateHeight, type TextBlock } from "./chunks";
import { firstHeights, nextSlice } from "./heightSlices";
import { copySelection } from "./selection";

// Text rendered beyond the viewport on each side, in px.
const MARGIN = 2000;

// Characters of blocks whose heights are estimated before the first frame,
// and in each later task.
const FIRST_CHARS = 4 * 1024 * 1024;
const SLICE_CHARS = 2 * 1024 * 1024;

const estimateBlock = (block: TextBlock) => estimateHeight(block.text);

// The scroll box's offset that shows canvas position `at`: at the top of the
// canvas, the box's own top, so what lies above the canvas shows too.
function scrollFor(top: number, at: number, zoom: number): number {
  return at <= 0 ? 0 : top + at * zoom;
}

function scrollParent(el: HTMLElement): HTMLElement {
  for (let node = el.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/** A text of very many lines: only the blocks around the viewport are in the document. */
export function CanvasTextView({ text, zoom, allSelected }: { text: string; zoom: number; allSelected: boolean }) {
  const blocks = useMemo(() => chunkText(text), [text]);
  const pos = useRef({ text: 0, canvas: 0 });
  // A reload keeps the heights measured for the blocks it did not change.
  const earlier = useRef<{ blocks: TextBlock[]; heights: Float64Array; pending: Uint8Array } | null>(null);
  const sliced = useMemo(() => {
    const before = earlier.current;
    const near = before ? blockAt(prefixSums(before.heights), pos.current.text) : 0;
    const kept = firstHeights(before, blocks, estimateBlock, near, FIRST_CHARS);
    earlier.current = { blocks, ...kept };
    return kept;
  }, [blocks]);
  const heights = sliced.heights;
  const prefix = useRef(prefixSums(heights));
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const canvas = useRef<HTMLPreElement>(null);
  const code = useRef<HTMLElement>(null);
  const scroller = useRef<HTMLElement | null>(null);
  const isActive = useIsActive();
  const z = zoom > 0 ? zoom : 1;

  // New heights (a reload of the text): the place in the text stays.
  const mounted = useRef(false);
  useLayoutEffect(() => {
    prefix.current = prefixSums(heights);
    const g = mounted.current ? geometry() : null;
    mounted.current = true;
    if (g) {
      const at = Math.min(pos.current.text, g.map.textMax);
      pos.current = { text: at, canvas: toCanvas(g.map, at) };
      g.box.scrollTop = scrollFor(g.top, pos.current.canvas, z);
    } else {
      pos.current = { text: 0, canvas: 0 };
    }
    redraw();
    // Only new heights move the place; geometry follows them.
  }, [heights]);

  // Blocks drawn below the viewport reach past the end of the canvas by up to this.
  const reserve = () => heights.reduce((a, b) => Math.max(a, b), 0) + MARGIN;
  const total = prefix.current[prefix.current.length - 1];
  const height = canvasHeight(total, z, reserve());

  // The canvas top and the viewport, in the canvas's own px.
  const geometry = useCallback(() => {
    const box = scroller.current;
    const el = canvas.current;
    if (!box || !el) return null;
    const rect = el.getBoundingClientRect();
    // Some engines give the rect of an element under CSS zoom in its own px,
    // others in the page's: the ratio to its layout height tells which.
    const scale = el.offsetHeight > 0 && Math.abs(rect.height / el.offsetHeight - 1) < 0.01 ? z : 1;
    const top = rect.top * scale - box.getBoundingClientRect().top + box.scrollTop;
    const viewport = box.clientHeight / z;
    const total = prefix.current[prefix.current.length - 1];
    const most = heights.reduce((a, b) => Math.max(a, b), 0) + MARGIN;
    return { box, top, viewport, map: scrollMap(total, canvasHeight(total, z, most), viewport) };
  }, [z, heights]);

  const moveTo = useCallback(
    (delta: number) => {
      const g = geometry();
      if (!g) return;
      const next = step(g.map, pos.current.text, delta);
      pos.current = next;
      g.box.scrollTop = scrollFor(g.top, next.canvas, z);
      redraw();
    },
    [geometry, z],
  );

  useEffect(() => {
    const el = canvas.current;
    if (!el) return;
    const box = scrollParent(el);
    scroller.current = box;
    const onScroll = () => {
      const g = geometry();
      if (!g) return;
      // Above the canvas (the page's own padding) is its top.
      const at = Math.max(0, (box.scrollTop - g.top) / z);
      // Our own moves land where they were put; anything else is the scrollbar.
      if (Math.abs(at - pos.current.canvas) * z > 1) pos.current = { text: toText(g.map, at), canvas: at };
      redraw();
    };
    const onWheel = (event: WheelEvent) => {
      if (event.ctrlKey) return;
      const g = geometry();
      if (!g || g.map.canvasMax >= g.map.textMax) return;
      event.preventDefault();
      const unit = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? g.viewport : 1 / z;
      moveTo(event.deltaY * unit);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || event.metaKey) return;
      if (!isActive() || focusInField(document)) return;
      const g = geometry();
      if (!g) return;
      const delta = keyStep(event.key, event.ctrlKey, event.shiftKey, g.viewport, g.map.textMax + g.viewport);
      if (delta === null) return;
      // Space on a focused control presses it.
      const focus = document.activeElement;
      if (event.key === " " && focus && focus !== document.body && !box.contains(focus)) return;
      event.preventDefault();
      moveTo(delta);
    };
    const onResize = () => redraw();
    box.addEventListener("scroll", onScroll, { passive: true });
    box.addEventListener("wheel", onWheel, { passive: false });
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", onResize);
    return () => {
      box.removeEventListener("scroll", onScroll);
      box.removeEventListener("wheel", onWheel);
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", onResize);
    };
  }, [geometry, moveTo, isActive, z]);

  // New heights for some blocks: the text under the viewport stays put.
  const applyHeights = useCallback(
    (updates: Iterable<readonly [number, number]>) => {
      let changed = false;
      const before = prefix.current;
      const g = geometry();
      const atEnd = g !== null && pos.current.text >= g.map.textMax - 1 && g.map.textMax > 0;
      let shift = 0;
      for (const [index, h] of updates) {
        if (Math.abs(h - heights[index]) < 0.5) continue;
        if (before[index] < pos.current.text) shift += h - heights[index];
        heights[index] = h;
        changed = true;
      }
      if (!changed) return;
      prefix.current = prefixSums(heights);
      const after = geometry();
      if (!after) return redraw();
      const textPos = atEnd ? after.map.textMax : Math.max(0, Math.min(after.map.textMax, pos.current.text + shift));
      if (after.map.canvasMax >= after.map.textMax) {
        // Not scaled: the scroll position is the text position.
        pos.current = { text: textPos, canvas: textPos };
        after.box.scrollTop = scrollFor(after.top, textPos, z);
      } else {
        pos.current = { text: textPos, canvas: pos.current.canvas };
        if (atEnd) after.box.scrollTop = scrollFor(after.top, after.map.canvasMax, z);
        if (atEnd) pos.current.canvas = after.map.canvasMax;
      }
      redraw();
    },
    [geometry, heights, z],
  );

  // Rendered blocks report their real height, which no estimate replaces.
  const observer = useMemo(() => {
    if (typeof ResizeObserver === "undefined") return null;
    return new ResizeObserver((entries) => {
      const measured: [number, number][] = [];
      for (const entry of entries) {
        const el = entry.target as HTMLElement;
        const index = Number(el.dataset.index);
        const h = el.offsetHeight;
        if (!(index >= 0 && index < heights.length) || h <= 0) continue;
        sliced.pending[index] = 0;
        measured.push([index, h]);
      }
      applyHeights(measured);
    });
  }, [applyHeights, heights, sliced]);
  useEffect(() => () => observer?.disconnect(), [observer]);

  // The guessed heights are estimated a slice per task, from the view on.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let from = blockAt(prefix.current, pos.current.text);
    const next = () => {
      const slice = nextSlice(blocks, sliced.pending, from, SLICE_CHARS, estimateBlock);
      if (slice.length === 0) return;
      from = slice[slice.length - 1][0] + 1;
      applyHeights(slice);
      timer = setTimeout(next);
    };
    timer = setTimeout(next);
    return () => clearTimeout(timer);
  }, [blocks, sliced, applyHeights]);

  const viewport = scroller.current ? scroller.current.clientHeight / z : 1000;
  const { first, last } = blockWindow(prefix.current, pos.current.text, viewport, MARGIN);
  const shown = blocks.slice(first, last + 1);

  return (
    <pre ref={canvas} className={allSelected ? "plain canvas all-selected" : "plain canvas"} style={{ height }}>
      <code
        ref={code}
        style={{ top: drawAt(prefix.current[first], pos.current.text, pos.current.canvas) }}
        onCopy={(event) => code.current && copySelection(event, code.current, text)}
      >
        {shown.map((block, i) => (
          <Block key={first + i} index={first + i} start={block.start} text={block.text} observer={observer} />
        ))}
      </code>
    </pre>
  );
}

const Block = memo(function Block({
  index,
  start,
  text,
  observer,
}: {
  index: number;
  start: number;
  text: string;
  observer: ResizeObserver | null;
}) {
  const ref = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || !observer) return;
    observer.observe(el);
    return () => observer.unobserve(el);
  }, [observer]);
  return (
    <span ref={ref} className="plain-block" data-index={index} data-start={start}>
      {text}
    </span>
  );
});
