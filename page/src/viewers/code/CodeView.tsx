import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, type CSSProperties } from "react";
import { useSelectAll } from "../host";
import { COLOUR_LIMIT, splitLines, useColourScheme } from "../host/colour";
import { LineBlocks } from "./lineBlocks";
import { selectedSource } from "./rowCopy";
import { cutLines, type Rows } from "./rows";
import { useColours } from "./useColours";
import "./code.css";

/**
 * Above this many rows only the blocks in or near view hold their lines, and
 * only the lines up to the view are coloured: holding and styling every line
 * of a large file costs the page hundreds of megabytes and seconds of work.
 */
const VIRTUAL_FROM = 5_000;

/** Source text with line numbers, coloured when it has a language and is not too large. */
export function CodeView({ text, lang, wrap, label }: { text: string; lang?: string; wrap: boolean; label?: string }) {
  const lines = useMemo(() => splitLines(text), [text]);
  const scheme = useColourScheme();
  const tooLarge = text.length > COLOUR_LIMIT;
  const rows = useMemo(() => cutLines(lines), [lines]);
  const virtual = rows.text.length > VIRTUAL_FROM;
  const linesRef = useRef<HTMLDivElement>(null);
  const blocks = useLineBlocks(lines, rows, virtual, wrap);
  useColours(blocks, tooLarge ? undefined : lang, scheme);
  useNearBlocks(linesRef, blocks);
  // Ctrl+A marks the whole text and Ctrl+C writes it: a DOM range over
  // every line would make the engine lay all of them out.
  const allSelected = useSelectAll(text, true);
  const style = { "--code-digits": String(lines.length).length } as CSSProperties;
  const elements = [];
  for (let b = 0; b < blocks.blockCount; b++) {
    elements.push(
      <Block key={b} index={b} blocks={blocks} className={virtual ? "code-block" : "code-block code-skippable"} />,
    );
  }
  return (
    <>
      {tooLarge && lang && <p className="code-note">This file is large, so it is shown without colours.</p>}
      <div
        className={"code-view" + (wrap ? " code-wrap" : "") + (allSelected ? " code-all-selected" : "")}
        style={style}
        tabIndex={0}
        role="document"
        aria-label={label ?? "Source"}
        onCopy={(event) => {
          const lines = linesRef.current;
          const selection = document.getSelection();
          const text = lines && selection && selectedSource(selection, lines, rows, blocks.starts, virtual);
          if (text === null || !event.clipboardData) return;
          event.clipboardData.setData("text/plain", text);
          event.preventDefault();
        }}
      >
        <div className="code-lines" ref={linesRef}>
          {elements}
        </div>
      </div>
    </>
  );
}

// The element of one block; its lines and height are kept by LineBlocks.
const Block = memo(function Block({
  index,
  blocks,
  className,
}: {
  index: number;
  blocks: LineBlocks;
  className: string;
}) {
  const ref = useCallback((element: HTMLDivElement | null) => blocks.attach(index, element), [blocks, index]);
  return <div ref={ref} className={className} data-block={index} />;
});

/** The line blocks of these lines, from the first one (the top of the view) filled at once. */
function useLineBlocks(lines: string[], rows: Rows, virtual: boolean, wrap: boolean): LineBlocks {
  // Without an intersection observer every block counts as near.
  const blocks = useMemo(
    () =>
      new LineBlocks(
        lines,
        rows,
        virtual,
        wrap,
        typeof IntersectionObserver === "undefined" ? undefined : new Set([0]),
      ),
    // wrap reaches existing blocks through setWrap.
    [lines, rows, virtual],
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
        // No block near at all: the view is hidden (a kept document) or not
        // laid out. Its lines stay, so it shows at once when it is back.
        if (inView.size > 0) blocks.setNear(new Set(inView));
      },
      { root: scrollParent(container), rootMargin: "50% 0px" },
    );
    for (const block of container.children) observer.observe(block);
    return () => observer.disconnect();
  }, [linesRef, blocks]);
}
