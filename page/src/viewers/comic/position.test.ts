import { describe, expect, it } from "vitest";
import { counterText, position, spreadStart } from "./position";

describe("position", () => {
  it.each([
    // count, spread, stored page, shown, counter, next, prev, start, end
    [5, true, 0, [0], "1 of 5", 1, null, true, false],
    [5, true, 1, [1, 2], "2–3 of 5", 3, 0, false, false],
    [5, true, 2, [1, 2], "2–3 of 5", 3, 0, false, false],
    [5, true, 3, [3, 4], "4–5 of 5", null, 1, false, true],
    [5, true, 4, [3, 4], "4–5 of 5", null, 1, false, true],
    [4, true, 3, [3], "4 of 4", null, 1, false, true],
    [2, true, 1, [1], "2 of 2", null, 0, false, true],
    [1, true, 0, [0], "1 of 1", null, null, true, true],
    [1, false, 0, [0], "1 of 1", null, null, true, true],
    [5, false, 2, [2], "3 of 5", 3, 1, false, false],
    [5, false, 7, [4], "5 of 5", null, 3, false, true],
  ])("%i pages, spread %s, page %i", (count, spread, page, shown, counter, next, prev, atStart, atEnd) => {
    const at = position(count, spread, page);
    expect(at).toEqual({ current: shown[0], shown, next, prev, atStart, atEnd });
    expect(counterText(at, count)).toBe(counter);
  });

  it("pairs pages after the cover", () => {
    expect([-1, 0, 1, 2, 3, 4].map(spreadStart)).toEqual([0, 0, 1, 1, 3, 3]);
  });
});
