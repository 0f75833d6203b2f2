import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent } from "react";
import { plainHtml, splitLines } from "./html";
import { useColourScheme } from "./highlight";
import { COLOUR_LIMIT } from "./protocol";
import { BLOCK_LINES, useColours } from "./useColours";
import "./code.css";

/** Above this many lines only the blocks in or near view hold their lines. */
export const VIRTUAL_FROM = 50_000;

// A guess of the rows a wrapped line takes, before it has been laid out.
const CHARS_PER_ROW = 120;

/** Source text with line numbers, coloured when it has a language and is not too large. */
export function CodeView({ text, lang, wrap }: { text: string; lang?: string; wrap: boolean }) {
  const lines = useMemo(() => splitLines(text), [text]);
  const scheme = useColourScheme();
  const tooLarge = text.length > COLOUR_LIMIT;
  const coloured = useColours(lines, tooLarge ? undefined : lang, scheme);
  const virtual = lines.length > VIRTUAL_FROM;
  const blockCount = Math.ceil(lines.length / BLOCK_LINES);
  const linesRef = useRef<HTMLDivElement>(null);
  const near = useNearBlocks(linesRef, virtual, blockCount);
  const { onKeyDown, onCopy } = useCopyAll(text, linesRef);
  const style = { "--code-digits": String(lines.length).length } as CSSProperties;
  const blocks = [];
  for (let b = 0; b < blockCount; b++) {
    const from = b * BLOCK_LINES;
    blocks.push(
      <Block
        key={b}
        index={b}
        lines={lines}
        from={from}
        to={Math.min(lines.length, from + BLOCK_LINES)}
        html={coloured?.[b]}
        shown={!near || near.has(b)}
        virtual={virtual}
        wrap={wrap}
      />,
    );
  }
  return (
    <>
      {tooLarge && lang && <p className="code-note">This file is large, so it is shown without colours.</p>}
      <div
        className={wrap ? "code-view code-wrap" : "code-view"}
        style={style}
        tabIndex={0}
        onKeyDown={onKeyDown}
        onCopy={onCopy}
      >
        <div className="code-lines" ref={linesRef}>
          {blocks}
        </div>
      </div>
    </>
  );
}

const Block = memo(function Block({
  index,
  lines,
  from,
  to,
  html,
  shown,
  virtual,
  wrap,
}: {
  index: number;
  lines: readonly string[];
  from: number;
  to: number;
  html: string[] | undefined;
  shown: boolean;
  virtual: boolean;
  wrap: boolean;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const measured = useRef<number>(undefined);
  const markup = useMemo(
    () => (shown ? (html ? html.join("") : plainHtml(lines, from, to)) : ""),
    [shown, html, lines, from, to],
  );
  useEffect(() => {
    measured.current = undefined;
  }, [wrap, lines]);
  useLayoutEffect(() => {
    if (virtual && shown && ref.current) measured.current = ref.current.offsetHeight || undefined;
  });
  let style: CSSProperties | undefined;
  if (!shown) {
    style = { height: measured.current ? `${measured.current}px` : `calc(${rowGuess(lines, from, to, wrap)} * var(--code-line))` };
  } else if (!virtual) {
    style = { containIntrinsicSize: `auto calc(${to - from} * var(--code-line))` };
  }
  return (
    <div
      ref={ref}
      className={virtual ? "code-block" : "code-block code-skippable"}
      data-block={index}
      style={style}
      dangerouslySetInnerHTML={{ __html: markup }}
    />
  );
});

function rowGuess(lines: readonly string[], from: number, to: number, wrap: boolean): number {
  if (!wrap) return to - from;
  let rows = 0;
  for (let i = from; i < to; i++) rows += Math.max(1, Math.ceil(lines[i].length / CHARS_PER_ROW));
  return rows;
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

/** In virtual mode, the blocks in or near the scrolled view; undefined means all. */
function useNearBlocks(
  linesRef: React.RefObject<HTMLDivElement | null>,
  virtual: boolean,
  blockCount: number,
): ReadonlySet<number> | undefined {
  const [near, setNear] = useState<ReadonlySet<number>>(() => new Set([0]));
  useEffect(() => {
    const container = linesRef.current;
    if (!virtual || !container || typeof IntersectionObserver === "undefined") return;
    const inView = new Set<number>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const block = Number((entry.target as HTMLElement).dataset.block);
          if (entry.isIntersecting) inView.add(block);
          else inView.delete(block);
        }
        setNear(new Set(inView));
      },
      { root: scrollParent(container), rootMargin: "50% 0px" },
    );
    for (const block of container.children) observer.observe(block);
    return () => observer.disconnect();
  }, [linesRef, virtual, blockCount]);
  return virtual ? near : undefined;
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
