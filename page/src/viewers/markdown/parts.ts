// A long document goes in part by part: the first at once, the others in
// slices between frames, each slice cleaning and appending parts for at most
// SLICE_MS, so the page paints and answers meanwhile.

/** How long one slice may clean and append parts before the page may paint. */
export const SLICE_MS = 8;

export interface PartEvents {
  /** The nodes of a part, just appended. */
  part(nodes: readonly Node[]): void;
  /** Every part is in. */
  done(): void;
  /** Cleaning a part failed; no more parts go in. */
  failed(error: unknown): void;
}

export interface Insertion {
  /** Appends every part left at once. */
  finish(): void;
  /** Stops; no more parts go in and no more events come. */
  cancel(): void;
}

/**
 * Appends the parts from index from on, cleaned by clean, to root: the
 * first of them before answering, the others in slices.
 */
export function insertParts(
  root: Element,
  parts: readonly string[],
  clean: (html: string) => DocumentFragment,
  events: PartEvents,
  from = 0,
): Insertion {
  let next = from;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let over = false;

  const stopTimers = () => {
    if (frame) cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
    frame = 0;
    timer = undefined;
  };
  const run = (until: number) => {
    try {
      do {
        const fragment = clean(parts[next++]);
        const nodes = [...fragment.childNodes];
        root.append(fragment);
        events.part(nodes);
      } while (next < parts.length && performance.now() < until);
    } catch (error) {
      over = true;
      events.failed(error);
      return;
    }
    if (next < parts.length) {
      // After the frame's paint, the next slice.
      frame = requestAnimationFrame(() => {
        frame = 0;
        timer = setTimeout(() => {
          timer = undefined;
          run(performance.now() + SLICE_MS);
        }, 0);
      });
    } else {
      over = true;
      events.done();
    }
  };

  if (next < parts.length) run(0);
  else {
    over = true;
    events.done();
  }
  return {
    finish() {
      if (over) return;
      stopTimers();
      run(Infinity);
    },
    cancel() {
      over = true;
      stopTimers();
    },
  };
}
