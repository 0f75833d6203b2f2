import { describe, expect, it } from "vitest";
import { isPannable, isPixelated, pictureScale, shownSize, startsPan, type Press } from "./layout";

const view = { w: 1000, h: 800 };
const known = (w: number, h: number) => ({ w, h, known: true });

describe("picture size", () => {
  it.each([
    ["a small picture at fit is never enlarged", "fit", 1, known(100, 100), { w: 100, h: 100 }, false],
    ["a small picture at fit follows the zoom", "fit", 2, known(100, 100), { w: 200, h: 200 }, false],
    ["a large picture at fit shrinks to the padded width", "fit", 1, known(4000, 3000), { w: 968, h: 726 }, false],
    ["a tall picture at fit shrinks to the padded height", "fit", 1, known(1000, 7680), { w: 100, h: 768 }, false],
    ["a huge picture stops at one hundredth", "fit", 1, known(1_000_000, 10), { w: 10_000, h: 0 }, true],
    ["actual size at zoom 3", "actual", 3, known(100, 100), { w: 300, h: 300 }, false],
    ["actual size of a large picture pans", "actual", 1, known(1600, 1200), { w: 1600, h: 1200 }, true],
  ] as const)("%s", (_, mode, zoom, natural, shown, pannable) => {
    const scale = pictureScale(mode, zoom, natural, view);
    expect(shownSize(natural, scale)).toEqual(shown);
    expect(isPannable(shownSize(natural, scale), view)).toBe(pannable);
  });

  it("uses the zoom alone until the view has a width", () => {
    expect(pictureScale("fit", 1.5, known(4000, 3000), { w: 0, h: 0 })).toBe(1.5);
  });

  it.each([
    [3, "png", true],
    [2.9, "png", false],
    [3, "svg", false],
  ])("at scale %s a %s is pixelated: %s", (scale, ext, expected) => {
    expect(isPixelated(scale, ext)).toBe(expected);
  });
});

describe("startsPan", () => {
  const press: Press = {
    onView: false,
    button: 0,
    pointerType: "mouse",
    x: 300,
    y: 200,
    clientWidth: 1000,
    clientHeight: 800,
  };
  it.each([
    ["a mouse press on the picture", {}, true, true],
    ["a pen press", { pointerType: "pen" }, true, true],
    ["a press on the view itself (an overlay scrollbar)", { onView: true }, true, false],
    ["a touch", { pointerType: "touch" }, true, false],
    ["the secondary button", { button: 2 }, true, false],
    ["a picture that fits", {}, false, false],
    ["a press right of the client box (a classic scrollbar)", { x: 1005 }, true, false],
    ["a press below the client box", { y: 800 }, true, false],
  ] as const)("%s", (_, change, pannable, expected) => {
    expect(startsPan({ ...press, ...change }, pannable)).toBe(expected);
  });
});
