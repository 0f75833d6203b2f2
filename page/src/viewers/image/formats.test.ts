import { describe, expect, it } from "vitest";
import { DAMAGED_PICTURE, UNSUPPORTED_FORMAT, decoderFor, imageExtensions, loadFailureMessage } from "./formats";
import { CANNOT_DRAW, decodePsd, psdSizeDrawable } from "./psd";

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

/** A Photoshop header: signature, version, channels, height, width, depth, mode. */
function psdHeader(version: number, width: number, height: number, signature = "8BPS") {
  const data = new Uint8Array(26);
  const view = new DataView(data.buffer);
  for (let k = 0; k < 4; k++) data[k] = signature.charCodeAt(k);
  view.setUint16(4, version);
  view.setUint16(12, 3);
  view.setUint32(14, height);
  view.setUint32(18, width);
  view.setUint16(22, 8);
  view.setUint16(24, 3);
  return data;
}

describe("psdSizeDrawable", () => {
  it.each([
    ["a 30,000² PSD", psdHeader(1, 30_000, 30_000), false],
    ["a PSB over the canvas area", psdHeader(2, 300_000, 1_000), false],
    ["a 16,384² PSD", psdHeader(1, 16_384, 16_384), true],
    ["a 100,000 × 10 PSB", psdHeader(2, 100_000, 10), true],
    ["a bad signature", psdHeader(1, 30_000, 30_000, "8BIM"), true],
    ["a short file", new Uint8Array([0x38, 0x42]), true],
  ])("%s → %s", (_, data, expected) => {
    expect(psdSizeDrawable(data)).toBe(expected);
  });

  it("refuses an oversized document before reading it", async () => {
    await expect(decodePsd(psdHeader(1, 17_000, 17_000))).rejects.toThrow(CANNOT_DRAW);
  });
});
