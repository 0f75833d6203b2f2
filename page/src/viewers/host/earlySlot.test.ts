import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EarlySlot } from "./earlySlot";

let released: string[];
let slot: EarlySlot<string>;
const release = (value: string) => released.push(value);

beforeEach(() => {
  vi.useFakeTimers();
  released = [];
  slot = new EarlySlot<string>(1_000);
});
afterEach(() => vi.useRealTimers());

describe("EarlySlot", () => {
  it("hands its value out once, for its own key only, without releasing it", () => {
    slot.hold("a", "A", release);
    expect(slot.take("b")).toBeNull();
    expect(slot.holds("a")).toBe(true);
    expect(slot.take("a")).toBe("A");
    expect(slot.take("a")).toBeNull();
    expect(slot.holds("a")).toBe(false);
    vi.advanceTimersByTime(5_000);
    expect(released).toEqual([]);
  });

  it("releases a value nobody takes when its time is up", () => {
    slot.hold("a", "A", release);
    vi.advanceTimersByTime(999);
    expect(released).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(released).toEqual(["A"]);
    expect(slot.take("a")).toBeNull();
  });

  it("releases the value held before, whose time no longer runs", () => {
    slot.hold("a", "A", release);
    vi.advanceTimersByTime(600);
    slot.hold("b", "B", release);
    expect(released).toEqual(["A"]);
    expect(slot.take("a")).toBeNull();
    // The first value's time would end here; the second one keeps its own.
    vi.advanceTimersByTime(600);
    expect(released).toEqual(["A"]);
    vi.advanceTimersByTime(400);
    expect(released).toEqual(["A", "B"]);
  });

  it("releases once on drop, and holds with no release action", () => {
    slot.hold("a", "A", release);
    slot.drop();
    slot.drop();
    expect(released).toEqual(["A"]);
    slot.hold("b", "B");
    vi.advanceTimersByTime(1_000);
    expect(slot.take("b")).toBeNull();
  });
});
