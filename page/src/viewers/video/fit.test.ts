import { describe, expect, it } from "vitest";
import { videoSize } from "./fit";

describe("videoSize", () => {
  it.each([
    [[320, 180], [800, 600], 1, { w: 320, h: 180 }],
    [[1920, 1080], [800, 600], 1, { w: 768, h: 432 }],
    [[1920, 1080], [800, 600], 2, { w: 1536, h: 864 }],
    [[1920, 1080], [40, 40], 1, { w: 96, h: 54 }],
    [[0, 0], [800, 600], 1, null],
    [[320, 180], [0, 0], 1, null],
  ])("%j in %j at zoom %d", ([w, h], [vw, vh], zoom, size) => {
    expect(videoSize({ w, h }, { w: vw, h: vh }, zoom)).toEqual(size);
  });
});
