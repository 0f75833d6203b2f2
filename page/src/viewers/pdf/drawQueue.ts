// Page drawings take turns, the one nearest the pages in view first, so that
// the page the reader looks at is never drawn in step with pages out of view.

// A hidden or throttled view may hold frames back; a drawing waits no longer.
const PAINT_WAIT_MS = 100;

/**
 * Resolves once the frame being built has been painted (or after a short
 * wait), so that work queued behind a drawing does not hold its frame back.
 */
export function painted(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}

export interface Turn {
  /** Resolves when it is this drawing's turn. */
  ready: Promise<void>;
  /** Ends the turn, or leaves the line; once is enough. */
  release(): void;
}

interface Entry {
  index: number;
  start: () => void;
}

/** How far a page lies outside the pages in view (0 inside). */
function distance(index: number, first: number, last: number): number {
  return index < first ? first - index : index > last ? index - last : 0;
}

export class DrawQueue {
  private waiting: Entry[] = [];
  private holder: Entry | null = null;
  private first = 0;
  private last = 0;
  private markDone!: () => void;
  /** Resolves when the first turn has ended. */
  readonly firstDone = new Promise<void>((resolve) => (this.markDone = resolve));

  /** The pages now in view. */
  focus(first: number, last: number): void {
    this.first = first;
    this.last = last;
  }

  turn(index: number): Turn {
    let start!: () => void;
    const ready = new Promise<void>((resolve) => (start = resolve));
    const entry: Entry = { index, start };
    this.waiting.push(entry);
    this.next();
    let released = false;
    return {
      ready,
      release: () => {
        if (released) return;
        released = true;
        const at = this.waiting.indexOf(entry);
        if (at >= 0) this.waiting.splice(at, 1);
        else if (this.holder === entry) {
          this.holder = null;
          this.markDone();
          this.next();
        }
      },
    };
  }

  private next(): void {
    if (this.holder || this.waiting.length === 0) return;
    let best = 0;
    for (let i = 1; i < this.waiting.length; i++) {
      const a = distance(this.waiting[i].index, this.first, this.last);
      const b = distance(this.waiting[best].index, this.first, this.last);
      if (a < b) best = i;
    }
    const [entry] = this.waiting.splice(best, 1);
    this.holder = entry;
    entry.start();
  }
}
