// Block heights estimated a slice at a time: estimating every block of a text
// of millions of lines holds the page for a second. The blocks from the view
// on are estimated first; the rest start from a guess and are estimated later.

interface Block {
  start: number;
  text: string;
}

/** Heights of the blocks and which of them are still guesses (1). */
export interface SlicedHeights {
  heights: Float64Array;
  pending: Uint8Array;
}

/**
 * Heights for new blocks: those equal to the earlier block at their index
 * keep its height (and whether it is pending), the others from block `near` on are estimated until
 * `budget` characters were, at least one; the rest are guessed from the
 * height per character of those estimated, and pending.
 */
export function firstHeights<B extends Block>(
  earlier: { blocks: readonly B[]; heights: ArrayLike<number>; pending?: ArrayLike<number> } | null,
  blocks: readonly B[],
  estimate: (block: B) => number,
  near: number,
  budget: number,
): SlicedHeights {
  const n = blocks.length;
  const heights = new Float64Array(n);
  const pending = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    const old = earlier?.blocks[i];
    if (old && old.start === blocks[i].start && old.text === blocks[i].text) {
      heights[i] = earlier.heights[i];
      pending[i] = earlier.pending?.[i] ?? 0;
    } else {
      pending[i] = 1;
    }
  }
  const done = nextSlice(blocks, pending, near, budget, estimate);
  let chars = 0;
  let px = 0;
  for (const [i, h] of done) {
    heights[i] = h;
    chars += blocks[i].text.length;
    px += h;
  }
  const perChar = chars > 0 ? px / chars : 0;
  for (let i = 0; i < n; i++)
    if (pending[i] && heights[i] === 0) heights[i] = Math.round(blocks[i].text.length * perChar);
  return { heights, pending };
}

/**
 * The next pending blocks from block `from` on (then from the start), up to
 * `budget` characters and at least one, with their estimated heights; they
 * are no longer pending. Empty when none is.
 */
export function nextSlice<B extends Block>(
  blocks: readonly B[],
  pending: Uint8Array,
  from: number,
  budget: number,
  estimate: (block: B) => number,
): [number, number][] {
  const n = blocks.length;
  const slice: [number, number][] = [];
  let chars = 0;
  const start = Math.min(Math.max(0, from), Math.max(0, n - 1));
  for (let k = 0; k < n && (slice.length === 0 || chars < budget); k++) {
    const i = (start + k) % n;
    if (!pending[i]) continue;
    pending[i] = 0;
    slice.push([i, estimate(blocks[i])]);
    chars += blocks[i].text.length;
  }
  return slice;
}
