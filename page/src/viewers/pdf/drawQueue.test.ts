import { afterEach, describe, expect, it, vi } from "vitest";
import { DrawQueue, painted, type Turn } from "./drawQueue";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Turns by page, and the order in which they started. */
function watch(queue: DrawQueue) {
  const order: number[] = [];
  const turns = new Map<number, Turn>();
  const ask = (index: number) => {
    const turn = queue.turn(index);
    turns.set(index, turn);
    void turn.ready.then(() => order.push(index));
  };
  const end = async (index: number) => {
    turns.get(index)!.release();
    await flush();
  };
  return { order, ask, end };
}

describe("DrawQueue", () => {
  it("draws one page at a time, the nearest to the view first", async () => {
    const queue = new DrawQueue();
    const { order, ask, end } = watch(queue);
    ask(0);
    queue.focus(10, 11);
    for (const index of [3, 13, 11, 8]) ask(index);
    await flush();
    expect(order).toEqual([0]);
    for (const index of [0, 11, 13, 8]) await end(index);
    // 11 is in view; 13 and 8 lie two pages out, the earlier asked goes first.
    expect(order).toEqual([0, 11, 13, 8, 3]);
  });

  it("skips a page that leaves the line, and a second release frees nothing", async () => {
    const queue = new DrawQueue();
    const { order, ask, end } = watch(queue);
    ask(0);
    ask(1);
    ask(2);
    ask(3);
    await end(1); // still waiting: withdrawn
    await end(0);
    expect(order).toEqual([0, 2]);
    await end(0);
    expect(order).toEqual([0, 2]);
    await end(2);
    expect(order).toEqual([0, 2, 3]);
  });

  it("tells when the first drawing has ended", async () => {
    const queue = new DrawQueue();
    const { ask, end } = watch(queue);
    let done = false;
    void queue.firstDone.then(() => (done = true));
    ask(4);
    await flush();
    expect(done).toBe(false);
    await end(4);
    expect(done).toBe(true);
  });
});

describe("painted", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("waits for the frame and the task after it, or a short while when no frame comes", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const frames: Array<() => void> = [];
    vi.stubGlobal("requestAnimationFrame", (fn: () => void) => frames.push(fn));
    let done = false;
    void painted().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(50);
    expect(done).toBe(false);
    frames.shift()!();
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);

    let late = false;
    void painted().then(() => (late = true));
    await vi.advanceTimersByTimeAsync(99);
    expect(late).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(late).toBe(true);
  });
});
