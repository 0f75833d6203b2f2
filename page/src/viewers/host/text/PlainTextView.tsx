import { memo, useMemo, useRef } from "react";
import { useSelectAll } from "../useSelectAll";
import { CanvasTextView } from "./CanvasTextView";
import { chunkText, estimateHeight, hasMoreLines } from "./chunks";
import { copySelection } from "./selection";
import "./plain.css";

// Below this a text is one text node; above it, blocks the engine may skip.
const CHUNK_FROM = 256 * 1024;
// Above this many lines, or characters, only the blocks near the viewport
// are in the document.
const CANVAS_FROM_LINES = 50_000;
const CANVAS_FROM_CHARS = 8 * 1024 * 1024;

/** A text shown as it is, wrapped, in one selectable column. */
export function PlainTextView({ text, zoom = 1 }: { text: string; zoom?: number }) {
  const canvas = useMemo(() => text.length > CANVAS_FROM_CHARS || hasMoreLines(text, CANVAS_FROM_LINES), [text]);
  const blocks = useMemo(() => (canvas || text.length < CHUNK_FROM ? null : chunkText(text)), [text, canvas]);
  const code = useRef<HTMLElement>(null);
  // Ctrl+A selects the text, never the rest of the window.
  const allSelected = useSelectAll(text, true);
  if (canvas) return <CanvasTextView text={text} zoom={zoom} allSelected={allSelected} />;
  return (
    <pre className={allSelected ? "plain all-selected" : "plain"}>
      <code
        ref={code}
        onCopy={blocks ? (event) => code.current && copySelection(event, code.current, text) : undefined}
      >
        {blocks
          ? blocks.map((block, index) => (
              <Block
                key={index}
                start={block.start}
                text={block.text}
                // The first and last blocks always render, so a selection
                // made across the whole text reaches both ends.
                skippable={index > 0 && index < blocks.length - 1}
              />
            ))
          : text}
      </code>
    </pre>
  );
}

const Block = memo(function Block({ start, text, skippable }: { start: number; text: string; skippable: boolean }) {
  const style = skippable ? { containIntrinsicSize: `auto ${estimateHeight(text)}px` } : undefined;
  return (
    <span className={skippable ? "plain-block skippable" : "plain-block"} data-start={start} style={style}>
      {text}
    </span>
  );
});
