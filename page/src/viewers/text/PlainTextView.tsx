import { memo, useMemo, useRef } from "react";
import { chunkText, estimateHeight } from "./chunks";
import { copySelection } from "./selection";
import "./plain.css";

// Below this a text is one text node; above it, blocks the engine may skip.
const CHUNK_FROM = 256 * 1024;

/** A text shown as it is, wrapped, in one selectable column. */
export function PlainTextView({ text }: { text: string }) {
  const blocks = useMemo(() => (text.length < CHUNK_FROM ? null : chunkText(text)), [text]);
  const code = useRef<HTMLElement>(null);
  return (
    <pre className="plain">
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

const Block = memo(function Block({
  start,
  text,
  skippable,
}: {
  start: number;
  text: string;
  skippable: boolean;
}) {
  const style = skippable
    ? { containIntrinsicSize: `auto ${estimateHeight(text)}px` }
    : undefined;
  return (
    <span
      className={skippable ? "plain-block skippable" : "plain-block"}
      data-start={start}
      style={style}
    >
      {text}
    </span>
  );
});
