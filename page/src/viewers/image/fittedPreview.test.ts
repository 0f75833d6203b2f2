import { describe, expect, it } from "vitest";
import { pictureSizeOf, previewBox, previewSuffices } from "./fittedPreview";

describe("fitted preview", () => {
  it.each([
    ["the room inside the stage's padding", { w: 1400, h: 900 }, 1, { w: 1368, h: 868 }],
    ["in device pixels", { w: 1400, h: 900 }, 1.5, { w: 2052, h: 1302 }],
    ["a bad ratio counts as 1", { w: 1400, h: 900 }, NaN, { w: 1368, h: 868 }],
    ["none before the view has a size", { w: 0, h: 0 }, 1, null],
    ["none when the padding leaves no room", { w: 32, h: 500 }, 1, null],
    ["none past the shell's bounds", { w: 5000, h: 4000 }, 2, null],
  ])("asks for %s", (_, view, ratio, expected) => {
    expect(previewBox(view, ratio)).toEqual(expected);
  });

  it.each([
    ["fitted, the same pixels", { w: 1302, h: 868 }, 1, true],
    ["a pixel of rounding", { w: 1303, h: 869 }, 1, true],
    ["a larger window", { w: 1400, h: 933 }, 1, false],
    ["a display of two device pixels a point", { w: 1302, h: 868 }, 2, false],
  ])("a 1302 × 868 preview at %s suffices: %s", (_, shown, ratio, expected) => {
    expect(previewSuffices({ w: 1302, h: 868 }, shown, ratio)).toBe(expected);
  });

  it.each([
    ["6000x4000", { w: 6000, h: 4000 }],
    ["0x4000", null],
    ["6000×4000", null],
    ["6000x4000x2", null],
    [" 6000x4000", null],
    ["1e3x10", null],
    ["99999999x1", null],
    [null, null],
  ])("reads the picture's size from %j", (header, expected) => {
    expect(pictureSizeOf(header)).toEqual(expected);
  });
});
