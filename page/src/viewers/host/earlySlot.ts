// One value started before its viewer mounts, held under a key (a path or an
// address) until the viewer takes it, and let go if nobody does in time.
type Held<T> = { key: string; value: T; release?: (value: T) => void; timer: ReturnType<typeof setTimeout> };

export class EarlySlot<T> {
  private held: Held<T> | null = null;

  /** keepMs: how long a value nobody takes is held. */
  constructor(private readonly keepMs: number) {}

  /** Whether the value held is the one for key. */
  holds(key: string): boolean {
    return this.held?.key === key;
  }

  /** The value held for key, left held; null when there is none. */
  peek(key: string): T | null {
    return this.held?.key === key ? this.held.value : null;
  }

  /** Holds value for key, letting go of the one held before. */
  hold(key: string, value: T, release?: (value: T) => void): void {
    this.drop();
    this.held = { key, value, release, timer: setTimeout(() => this.drop(), this.keepMs) };
  }

  /** The value held for key, once; null when there is none. */
  take(key: string): T | null {
    if (!this.held || this.held.key !== key) return null;
    const { value, timer } = this.held;
    clearTimeout(timer);
    this.held = null;
    return value;
  }

  /** Lets go of the value held, if any. */
  drop(): void {
    if (!this.held) return;
    const { value, release, timer } = this.held;
    clearTimeout(timer);
    this.held = null;
    release?.(value);
  }
}
