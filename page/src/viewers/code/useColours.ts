import { useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { colourLines } from "./highlight";
import type { Scheme } from "./protocol";

/** Lines per layout block; the unit in which colours are swapped in. */
export const BLOCK_LINES = 1000;

interface Coloured {
  lines: readonly string[];
  language: string;
  scheme: Scheme;
  blocks: (string[] | undefined)[];
}

const nextTurn = (run: () => void) => setTimeout(run, 0);

/**
 * Coloured line markup per block for these lines, language and scheme;
 * undefined entries (and undefined without a language) mean plain. Blocks are
 * swapped in one per turn, and only while the run is still the current one,
 * so colours of other lines or another scheme never show.
 */
export function useColours(
  lines: string[],
  language: string | undefined,
  scheme: Scheme,
): (string[] | undefined)[] | undefined {
  const [coloured, setColoured] = useState<Coloured>();
  useEffect(() => {
    if (!language) return;
    const control = new AbortController();
    const buffer: string[] = [];
    const received: number[] = [];
    const ready: number[] = [];
    let pumping = false;
    const blockSize = (block: number) => Math.min(BLOCK_LINES, lines.length - block * BLOCK_LINES);

    const pump = () => {
      const block = ready.shift();
      if (block === undefined || control.signal.aborted) {
        pumping = false;
        return;
      }
      const html = buffer.slice(block * BLOCK_LINES, block * BLOCK_LINES + blockSize(block));
      // Committed in this turn, so one turn never swaps in more than one block.
      flushSync(() =>
        setColoured((previous) => {
          const same = previous?.lines === lines && previous.language === language && previous.scheme === scheme;
          const blocks = same ? previous.blocks.slice() : [];
          blocks[block] = html;
          return { lines, language, scheme, blocks };
        }),
      );
      nextTurn(pump);
    };

    const onSlice = (from: number, html: string[]) => {
      if (control.signal.aborted) return;
      for (let i = 0; i < html.length; i++) {
        const at = from + i;
        buffer[at] = html[i];
        const block = Math.floor(at / BLOCK_LINES);
        received[block] = (received[block] ?? 0) + 1;
        if (received[block] === blockSize(block)) ready.push(block);
      }
      if (!pumping && ready.length > 0) {
        pumping = true;
        nextTurn(pump);
      }
    };

    colourLines(lines, language, scheme, control.signal, onSlice).catch((error: unknown) =>
      console.warn("Could not colour the code", error),
    );
    return () => control.abort();
  }, [lines, language, scheme]);
  const current =
    coloured && coloured.lines === lines && coloured.language === language && coloured.scheme === scheme;
  return current ? coloured.blocks : undefined;
}
