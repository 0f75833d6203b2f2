import { describe, expect, it } from "vitest";
import { DAMAGED_PICTURE, UNSUPPORTED_FORMAT, decoderFor, imageExtensions, loadFailureMessage } from "./formats";

describe("formats", () => {
  it("claims the 35 extensions, the raw ones last", () => {
    expect(imageExtensions).toHaveLength(35);
    expect(imageExtensions.slice(14, 17)).toEqual(["psd", "psb", "dng"]);
    expect(imageExtensions.at(-1)).toBe("kdc");
  });

  it.each([
    ["png", null, DAMAGED_PICTURE],
    ["svg", null, DAMAGED_PICTURE],
    ["heic", null, UNSUPPORTED_FORMAT],
    ["tiff", null, UNSUPPORTED_FORMAT],
    ["jxl", null, UNSUPPORTED_FORMAT],
    ["psb", "psd", DAMAGED_PICTURE],
    ["cr3", "raw", DAMAGED_PICTURE],
    ["raf", "raw", DAMAGED_PICTURE],
  ])(".%s → decoder %s, failure message", (ext, decoder, message) => {
    expect(decoderFor(ext)).toBe(decoder);
    expect(loadFailureMessage(ext)).toBe(message);
  });
});
