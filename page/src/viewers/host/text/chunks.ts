// Large texts are laid out in blocks; WebKit lays out one huge text node
// very slowly, while blocks it may skip off screen cost almost nothing.

const BLOCK_SIZE = 64 * 1024;

export interface TextBlock {
  /** Offset of the block in the whole text. */
  start: number;
  text: string;
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

/**
 * Cuts text into blocks of at most size characters, each ending after a line
 * feed when the window holds one. Cut from the start, so text appended later
 * changes only the last block and adds new ones.
 */
export function chunkText(text: string, size = BLOCK_SIZE): TextBlock[] {
  const blocks: TextBlock[] = [];
  let start = 0;
  while (start < text.length) {
    let end: number;
    if (text.length - start <= size) {
      end = text.length;
    } else {
      // Searched within the window only: lastIndexOf on the whole text would
      // scan back to its start for every block of a text without line feeds.
      const feed = text.substring(start, start + size).lastIndexOf("\n");
      if (feed !== -1) {
        end = start + feed + 1;
      } else {
        end = start + size;
        // Never split a surrogate pair.
        if (isHighSurrogate(text.charCodeAt(end - 1))) end--;
      }
    }
    blocks.push({ start, text: text.slice(start, end) });
    start = end;
  }
  return blocks;
}

const LINE_PX = 14 * 1.55;
const CHARS_PER_ROW = 100;

/** A guess of a block's height in the reading column, before it is laid out. */
export function estimateHeight(text: string): number {
  let rows = 0;
  let lineStart = 0;
  for (;;) {
    const feed = text.indexOf("\n", lineStart);
    const end = feed === -1 ? text.length : feed;
    if (feed === -1 && end === lineStart) break;
    rows += Math.max(1, Math.ceil((end - lineStart) / CHARS_PER_ROW));
    if (feed === -1) break;
    lineStart = feed + 1;
  }
  return Math.round(rows * LINE_PX);
}

/** Whether text has more than count lines. */
export function hasMoreLines(text: string, count: number): boolean {
  if (count < 1) return text.length > 0;
  let at = -1;
  for (let lines = 1; lines <= count; lines++) {
    at = text.indexOf("\n", at + 1);
    // A final line feed ends the last line rather than starting one.
    if (at === -1 || at === text.length - 1) return false;
  }
  return true;
}
