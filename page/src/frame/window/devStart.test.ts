import { describe, expect, it, vi } from "vitest";
import { applyDevStart, timerAnimationFrames } from "./devStart";

const none = { files: [], look: null, background: false, crash: [], review: null };

function run(answer: unknown, lookChanged = false) {
  const host = {
    applyLook: vi.fn((_look: string) => lookChanged),
    reload: vi.fn(),
    background: vi.fn(),
    open: vi.fn((_paths: string[]) => {}),
    crash: vi.fn((_kind: string) => {}),
  };
  applyDevStart(answer, host);
  return {
    looks: host.applyLook.mock.calls.map((c) => c[0]),
    reloads: host.reload.mock.calls.length,
    background: host.background.mock.calls.length,
    opened: host.open.mock.calls.map((c) => c[0]),
    crashes: host.crash.mock.calls.map((c) => c[0]),
  };
}

describe("applyDevStart", () => {
  it.each([
    ["the empty record does nothing", none, false, { looks: [], reloads: 0, background: 0, opened: [], crashes: [] }],
    [
      "a look that changes the stored one reloads and does nothing else",
      { ...none, look: "flat/dark", files: ["/a"], background: true, crash: ["render"] },
      true,
      { looks: ["flat/dark"], reloads: 1, background: 0, opened: [], crashes: [] },
    ],
    [
      "a look already stored goes on with the rest",
      { ...none, look: "flat/dark", files: ["/a", "/b"], background: true },
      false,
      { looks: ["flat/dark"], reloads: 0, background: 1, opened: [["/a", "/b"]], crashes: [] },
    ],
    [
      "the crash list, unknown kinds left out",
      { ...none, crash: ["render", "disk", "window", "rejection"] },
      false,
      { crashes: ["window", "rejection", "render"] },
    ],
    ["a damaged answer", { files: "/a", crash: "window" }, false, { opened: [], crashes: [] }],
    ["null", null, false, { opened: [], reloads: 0 }],
  ])("%s", (_, answer, lookChanged, expected) => {
    expect(run(answer, lookChanged)).toMatchObject(expected);
  });
});

describe("timerAnimationFrames", () => {
  it("drives frames by 16 ms timers with the current time, cancelled by the timer's cancel", () => {
    vi.useFakeTimers();
    const win = { setTimeout, clearTimeout, performance } as unknown as Window;
    timerAnimationFrames(win);
    const seen: number[] = [];
    win.requestAnimationFrame((t) => seen.push(t));
    const dropped = win.requestAnimationFrame(() => seen.push(-1));
    win.cancelAnimationFrame(dropped);
    vi.advanceTimersByTime(15);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(seen).toEqual([performance.now()]);
    vi.useRealTimers();
  });
});
