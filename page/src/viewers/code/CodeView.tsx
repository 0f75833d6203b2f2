import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, type CSSProperties, type KeyboardEvent } from "react";
import { splitLines } from "./html";
import { useColourScheme } from "./highlight";
import { LineBlocks } from "./lineBlocks";
import { COLOUR_LIMIT } from "./protocol";
import { useColours } from "./useColours";
import "./code.css";

/** Above this many lines only the blocks in or near view hold their lines. */
export const VIRTUAL_FROM = 50_000;

/** Source text with line numbers, coloured when it has a language and is not too large. */
export function CodeView({ text, lang, wrap, label }: { text: string; lang?: string; wrap: boolean; label?: string }) {
  const lines = useMemo(() => splitLines(text), [text]);
  const scheme = useColourScheme();
  const tooLarge = text.length > COLOUR_LIMIT;
  const virtual = lines.length > VIRTUAL_FROM;
  const linesRef = useRef<HTMLDivElement>(null);
  const blocks = useLineBlocks(lines, virtual, wrap);
  useColours(blocks, tooLarge ? undefined : lang, scheme);
  useNearBlocks(linesRef, blocks);
  const { onKeyDown, onCopy } = useCopyAll(text, linesRef);
  const style = { "--code-digits": String(lines.length).length } as CSSProperties;
  const elements = [];
  for (let b = 0; b < blocks.blockCount; b++) {
    elements.push(<Block key={b} index={b} blocks={blocks} className={virtual ? "code-block" : "code-block code-skippable"} />);
  }
  return (
    <>
      {tooLarge && lang && <p className="code-note">This file is large, so it is shown without colours.</p>}
      <div
        className={wrap ? "code-view code-wrap" : "code-view"}
        style={style}
        tabIndex={0}
        role="document"
        aria-label={label ?? "Source"}
        onKeyDown={onKeyDown}
        onCopy={onCopy}
      >
        <div className="code-lines" ref={linesRef}>
          {elements}
        </div>
      </div>
    </>
  );
}

// The element of one block; its lines and height are kept by LineBlocks.
const Block = memo(function Block({ index, blocks, className }: { index: number; blocks: LineBlocks; className: string }) {
  const ref = useCallback((element: HTMLDivElement | null) => blocks.attach(index, element), [blocks, index]);
  return <div ref={ref} className={className} data-block={index} />;
});

/** The line blocks of these lines, from the first one (the top of the view) filled at once. */
function useLineBlocks(lines: string[], virtual: boolean, wrap: boolean): LineBlocks {
  // Without an intersection observer every block counts as near.
  const blocks = useMemo(
    () => new LineBlocks(lines, virtual, wrap, typeof IntersectionObserver === "undefined" ? undefined : new Set([0])),
    // wrap reaches existing blocks through setWrap.
    [lines, virtual],
  );
  useLayoutEffect(() => blocks.setWrap(wrap), [blocks, wrap]);
  useEffect(() => {
    blocks.start();
    return () => blocks.stop();
  }, [blocks]);
  return blocks;
}

// The box that scrolls the lines up and down. The view itself scrolls only
// sideways (its overflow-y computes to auto all the same), so a box counts
// only when its content is taller than it.
function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if ((overflowY === "auto" || overflowY === "scroll") && at.scrollHeight > at.clientHeight) return at;
  }
  return null;
}

/** Tells the blocks which of them are in or near the scrolled view. */
function useNearBlocks(linesRef: React.RefObject<HTMLDivElement | null>, blocks: LineBlocks) {
  useEffect(() => {
    const container = linesRef.current;
    if (!container || typeof IntersectionObserver === "undefined") return;
    const inView = new Set<number>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const block = Number((entry.target as HTMLElement).dataset.block);
          if (entry.isIntersecting) inView.add(block);
          else inView.delete(block);
        }
        blocks.setNear(new Set(inView));
      },
      { root: scrollParent(container), rootMargin: "50% 0px" },
    );
    for (const block of container.children) observer.observe(block);
    return () => observer.disconnect();
  }, [linesRef, blocks]);
}

/**
 * Ctrl+A selects the whole code; a copy while that selection stands writes
 * the whole text, also the lines not in the page (virtual mode).
 */
function useCopyAll(text: string, linesRef: React.RefObject<HTMLDivElement | null>) {
  const all = useRef(false);
  useEffect(() => {
    const clear = () => {
      all.current = false;
    };
    document.addEventListener("pointerdown", clear);
    return () => document.removeEventListener("pointerdown", clear);
  }, []);
  const onKeyDown = (event: KeyboardEvent) => {
    const lines = linesRef.current;
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a" && lines) {
      event.preventDefault();
      const selection = document.getSelection();
      const range = document.createRange();
      range.selectNodeContents(lines);
      selection?.removeAllRanges();
      selection?.addRange(range);
      all.current = true;
    } else if (!event.ctrlKey && !event.metaKey) {
      all.current = false;
    }
  };
  const onCopy = (event: React.ClipboardEvent) => {
    if (!all.current || !event.clipboardData) return;
    event.clipboardData.setData("text/plain", text);
    event.preventDefault();
  };
  return { onKeyDown, onCopy };
}
