// Pure parts of moving through a deck: scale, the frame in the middle, the
// counter, the keys, and the guard that holds the tracker during a jump.

/** The scale of a slide in the view; 720 × 540 pt without a deck. */
export function slideScale(
  deckW: number | undefined,
  deckH: number | undefined,
  viewW: number,
  viewH: number,
  zoom: number,
): number {
  const w = ((deckW || 720) * 4) / 3;
  const h = ((deckH || 540) * 4) / 3;
  // Rounded down, so a frame that just fits never overflows the view by a fraction of a pixel.
  const fit = viewW > 0 ? Math.floor(Math.min((viewW - 32) / w, (viewH - 40) / h) * 1e4) / 1e4 : 0;
  return Math.max(0.05, fit) * zoom;
}

/** The index of the centre nearest to the view's centre; the earlier one on a tie. */
export function nearestFrame(centres: readonly number[], viewCentre: number): number {
  let best = -1;
  let distance = Infinity;
  centres.forEach((c, i) => {
    const d = Math.abs(c - viewCentre);
    if (d < distance) {
      best = i;
      distance = d;
    }
  });
  return best;
}

export function counterText(current: number, count: number | undefined): string {
  if (count === undefined) return "";
  return `${Math.min(current, count - 1) + 1} of ${count}`;
}

export type SlideKey = "next" | "previous" | "first" | "last";

interface KeyLike {
  key: string;
  shiftKey: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
}

function isField(target: EventTarget | null | undefined): boolean {
  if (!target || !(target as Element).localName) return false;
  const el = target as HTMLElement;
  return /^(?:input|textarea|select)$/.test(el.localName) || el.isContentEditable === true;
}

/** What a key does to the deck; null when it does nothing here. */
export function slideKeyAction(event: KeyLike, target: EventTarget | null | undefined): SlideKey | null {
  if (event.metaKey || event.ctrlKey || event.altKey || isField(target)) return null;
  switch (event.key) {
    case "ArrowRight":
    case "ArrowDown":
    case "PageDown":
      return "next";
    case "ArrowLeft":
    case "ArrowUp":
    case "PageUp":
      return "previous";
    case " ":
      // A focused button acts on Space by itself.
      if ((target as Element | null)?.localName === "button") return null;
      return event.shiftKey ? "previous" : "next";
    case "Home":
      return "first";
    case "End":
      return "last";
    default:
      return null;
  }
}

/** The slide a key leads to from current, clamped; null for an empty deck. */
export function keyTarget(action: SlideKey, current: number, count: number): number | null {
  if (count <= 0) return null;
  const from = Math.min(Math.max(current, 0), count - 1);
  const to = action === "next" ? from + 1 : action === "previous" ? from - 1 : action === "first" ? 0 : count - 1;
  return Math.min(Math.max(to, 0), count - 1);
}

/**
 * Holds the scroll tracker while a programmatic scroll is on its way, so the
 * slides passed on the way never become current.
 */
export class JumpGuard {
  private target: number | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly timeout = 1000) {}

  /**
   * Records a target unless the view is already within 1 px of it. When the
   * scroll has not arrived by the timeout, the tracker takes over again and
   * `expired` runs (the viewer then puts the slide in place at once).
   */
  begin(target: number, position: number, expired?: () => void): void {
    this.clear();
    if (Math.abs(target - position) <= 1) return;
    this.target = target;
    this.timer = setTimeout(() => {
      this.clear();
      expired?.();
    }, this.timeout);
  }

  /** Whether the tracker should ignore this scroll; the target ends once reached. */
  holds(position: number): boolean {
    if (this.target === null) return false;
    if (Math.abs(position - this.target) <= 1) this.clear();
    return true;
  }

  get pending(): boolean {
    return this.target !== null;
  }

  clear(): void {
    this.target = null;
    clearTimeout(this.timer);
    this.timer = undefined;
  }
}
