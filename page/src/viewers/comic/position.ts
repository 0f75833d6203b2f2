// Where the reader is in a comic: the one place toolbar, keys, clicks and
// preloading read the shown pages and the turning targets from.

/** The first page of the spread holding page i: the cover alone, then 1–2, 3–4, … */
export function spreadStart(i: number): number {
  return i <= 0 ? 0 : i - ((i - 1) % 2);
}

export interface Position {
  /** The first shown page. */
  current: number;
  shown: number[];
  /** The page Next goes to; null at the end. */
  next: number | null;
  /** The page Previous goes to; null at the start. */
  prev: number | null;
  atStart: boolean;
  atEnd: boolean;
}

export function position(count: number, spread: boolean, page: number): Position {
  const last = Math.max(0, count - 1);
  const clamp = (i: number) => Math.min(Math.max(i, 0), last);
  const current = Math.max(0, Math.min(spread ? spreadStart(page) : page, last));
  const shown = spread && current > 0 && current < last ? [current, current + 1] : [current];
  const atStart = current <= 0;
  const atEnd = shown[shown.length - 1] >= last;
  const next = spread ? (current === 0 ? 1 : current + 2) : current + 1;
  const prev = spread ? (current <= 1 ? 0 : current - 2) : current - 1;
  return {
    current,
    shown,
    next: atEnd ? null : clamp(next),
    prev: atStart ? null : clamp(prev),
    atStart,
    atEnd,
  };
}

/** "2–3 of 5" while two pages show, else "1 of 5". */
export function counterText(at: Position, count: number): string {
  const [first, second] = at.shown;
  return second === undefined ? `${first + 1} of ${count}` : `${first + 1}–${second + 1} of ${count}`;
}
