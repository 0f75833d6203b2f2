import { describe, expect, it } from "vitest";
import { countText } from "./counts";

describe("countText", () => {
  it.each([
    ["a\nb\n", 2, 2],
    ["a\nb", 2, 2],
    ["\n", 0, 1],
    ["", 0, 0],
    ["x\r\ny", 2, 2],
    ["\n\n\n", 0, 3],
  ])("%j: %d words, %d lines", (text, words, lines) => expect(countText(text)).toEqual({ words, lines }));

  it.each([
    ["well-known e.g. 3.14", 3],
    ["3,5", 2],
    ["l'été", 1],
    ["don\u2019t", 1],
    ["a - b", 2],
    ["end.", 1],
    ["a--b", 2],
    ["-", 0],
    ["Привет мир 東京", 3],
    ["x.y.z-w", 1],
  ])("%j has %d words", (text, words) => expect(countText(text).words).toBe(words));

  it("gives the same answer when called again (no state between texts)", () => {
    expect(countText("one two three").words).toBe(3);
    expect(countText("one two three").words).toBe(3);
  });
});
