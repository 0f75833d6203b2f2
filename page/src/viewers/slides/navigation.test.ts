import { afterEach, describe, expect, it, vi } from "vitest";
import { counterText, JumpGuard, keyTarget, nearestFrame, slideKeyAction, slideScale } from "./navigation";

describe("slideScale", () => {
  it.each([
    [720, 405, 800, 600, 1, 0.8],
    [720, 405, 800, 600, 2, 1.6],
    [720, 405, 0, 600, 1, 0.05],
    [720, 405, 0, 600, 3, 0.15],
    [undefined, undefined, 992, 1000, 1, 1],
  ])("%s×%s pt in %s×%s at zoom %s → %s", (w, h, vw, vh, zoom, scale) => {
    expect(slideScale(w, h, vw, vh, zoom)).toBeCloseTo(scale, 6);
  });
});

describe("nearestFrame", () => {
  it.each([
    [[100, 300, 500], 300, 1],
    [[100, 300, 500], 380, 1],
    [[100, 300, 500], 420, 2],
    [[100, 300], 200, 0],
    [[], 200, -1],
  ])("%j around %s → %s", (centres, centre, index) => {
    expect(nearestFrame(centres, centre)).toBe(index);
  });
});

describe("counterText", () => {
  it.each([
    [0, 5, "1 of 5"],
    [12, 5, "5 of 5"],
    [0, 0, "0 of 0"],
    [0, undefined, ""],
  ])("(%s, %s) → %j", (current, count, text) => {
    expect(counterText(current, count)).toBe(text);
  });
});

describe("slide keys", () => {
  const key = (k: string, mods: Partial<Record<"shiftKey" | "metaKey" | "ctrlKey" | "altKey", boolean>> = {}) => ({
    key: k,
    shiftKey: false,
    metaKey: false,
    ctrlKey: false,
    altKey: false,
    ...mods,
  });
  const div = document.createElement("div");

  it.each([
    ["ArrowRight", {}, "next"],
    ["ArrowDown", {}, "next"],
    ["PageDown", {}, "next"],
    [" ", {}, "next"],
    ["ArrowLeft", {}, "previous"],
    ["ArrowUp", {}, "previous"],
    ["PageUp", {}, "previous"],
    [" ", { shiftKey: true }, "previous"],
    ["Home", {}, "first"],
    ["End", {}, "last"],
    ["ArrowRight", { metaKey: true }, null],
    ["ArrowRight", { ctrlKey: true }, null],
    ["End", { altKey: true }, null],
    ["a", {}, null],
  ])("%j %j → %s", (k, mods, action) => {
    expect(slideKeyAction(key(k, mods), div)).toBe(action);
  });

  it("does nothing in fields, and leaves Space on a button to the button", () => {
    const editable = document.createElement("div");
    editable.contentEditable = "true";
    // jsdom does not compute isContentEditable.
    Object.defineProperty(editable, "isContentEditable", { value: true });
    for (const target of ["input", "textarea", "select"].map((t) => document.createElement(t)).concat(editable)) {
      expect(slideKeyAction(key("ArrowRight"), target)).toBeNull();
    }
    expect(slideKeyAction(key(" "), document.createElement("button"))).toBeNull();
    expect(slideKeyAction(key("ArrowRight"), document.createElement("button"))).toBe("next");
  });

  it("moves within the deck and not at all in an empty one", () => {
    expect(keyTarget("next", 4, 5)).toBe(4);
    expect(keyTarget("previous", 0, 5)).toBe(0);
    expect(keyTarget("next", 12, 5)).toBe(4);
    expect(keyTarget("last", 0, 5)).toBe(4);
    for (const action of ["next", "previous", "first", "last"] as const) expect(keyTarget(action, 0, 0)).toBeNull();
  });
});

describe("JumpGuard", () => {
  afterEach(() => vi.useRealTimers());

  it("holds the tracker until the target is reached", () => {
    const guard = new JumpGuard();
    guard.begin(800, 0);
    expect(guard.holds(300)).toBe(true);
    expect(guard.holds(799.5)).toBe(true);
    expect(guard.pending).toBe(false);
    expect(guard.holds(700)).toBe(false);
  });

  it("sets no target when already in place, and clears on input or after a second", () => {
    vi.useFakeTimers();
    const guard = new JumpGuard();
    guard.begin(400, 399.5);
    expect(guard.pending).toBe(false);
    guard.begin(800, 0);
    guard.clear();
    expect(guard.holds(100)).toBe(false);
    const expired = vi.fn();
    guard.begin(800, 0, expired);
    vi.advanceTimersByTime(999);
    expect(guard.pending).toBe(true);
    vi.advanceTimersByTime(1);
    expect(guard.pending).toBe(false);
    expect(expired).toHaveBeenCalledTimes(1);
    guard.begin(800, 0, expired);
    guard.holds(800);
    vi.advanceTimersByTime(2000);
    expect(expired).toHaveBeenCalledTimes(1);
  });
});
