import { afterEach, describe, expect, it, vi } from "vitest";
import { decodeAt } from "./psd.worker";
import { readComposite } from "./psd";
import { PICTURE_BUDGET, TOO_LARGE, psdFits, readPsdHeader } from "./psdHeader";

/** A Photoshop header: signature, version, channels, height, width, depth, mode. */
function psdHeader(version: number, width: number, height: number, signature = "8BPS", depth = 8, channels = 3) {
  const data = new Uint8Array(26);
  const view = new DataView(data.buffer);
  for (let k = 0; k < 4; k++) data[k] = signature.charCodeAt(k);
  view.setUint16(4, version);
  view.setUint16(12, channels);
  view.setUint32(14, height);
  view.setUint32(18, width);
  view.setUint16(22, depth);
  view.setUint16(24, 3);
  return data;
}

/** A whole flat RGB document with raw channel planes; samples are per channel, row by row. */
function flatPsd(width: number, height: number, depth: 8 | 16, planes: number[][]) {
  const bytes = depth / 8;
  const out = new Uint8Array(26 + 12 + 2 + planes.length * width * height * bytes);
  out.set(psdHeader(1, width, height, "8BPS", depth, planes.length));
  const view = new DataView(out.buffer);
  // Colour mode data, image resources, layers: all empty; then raw composite.
  let at = 26 + 12 + 2;
  for (const plane of planes)
    for (const sample of plane) {
      if (depth === 8) view.setUint8(at, sample);
      else view.setUint16(at, sample);
      at += bytes;
    }
  return out;
}

describe("Photoshop header", () => {
  it.each([
    ["a 30,000² PSD", psdHeader(1, 30_000, 30_000), false],
    ["a PSB over the canvas area", psdHeader(2, 300_000, 1_000), false],
    ["a 16,000² document, under the canvas area but not the budget", psdHeader(1, 16_000, 16_000), false],
    ["a 16,384² PSD", psdHeader(1, 16_384, 16_384), false],
    ["an 8,192² document, the budget exactly", psdHeader(1, 8_192, 8_192), true],
    ["one row more", psdHeader(1, 8_192, 8_193), false],
    ["a 4,000² document", psdHeader(1, 4_000, 4_000), true],
    ["a 100,000 × 10 PSB", psdHeader(2, 100_000, 10), true],
    ["a bad signature", psdHeader(1, 30_000, 30_000, "8BIM"), true],
    ["a short file", new Uint8Array([0x38, 0x42]), true],
  ])("%s fits: %s", (_, data, expected) => {
    expect(psdFits(data)).toBe(expected);
  });

  it("reads size, channels and depth", () => {
    expect(readPsdHeader(psdHeader(2, 640, 480, "8BPS", 16, 4))).toEqual({
      width: 640,
      height: 480,
      channels: 4,
      depth: 16,
    });
    expect(PICTURE_BUDGET).toBe(8_192 * 8_192 * 4);
  });

  it("refuses an oversized document before decoding", () => {
    expect(() => readComposite(psdHeader(1, 17_000, 17_000))).toThrow(TOO_LARGE);
  });
});

describe("readComposite", () => {
  it("gives RGBA pixels of an 8-bit document, opaque", () => {
    const pixels = readComposite(
      flatPsd(2, 1, 8, [
        [255, 0],
        [0, 128],
        [10, 255],
      ]),
    );
    expect([pixels.width, pixels.height]).toEqual([2, 1]);
    expect([...pixels.data]).toEqual([255, 0, 10, 255, 0, 128, 255, 255]);
  });

  it("brings 16-bit samples to 8 bits", () => {
    const pixels = readComposite(flatPsd(1, 1, 16, [[0xffff], [0x8000], [0x00ff]]));
    expect(pixels.data).toBeInstanceOf(Uint8ClampedArray);
    expect([...pixels.data]).toEqual([255, 128, 0, 255]);
  });

  it("names a damaged document", () => {
    expect(() => readComposite(psdHeader(1, 2, 2))).toThrow(/^Could not read this Photoshop file\./);
  });
});

describe("the Photoshop worker", () => {
  afterEach(() => vi.unstubAllGlobals());

  /** Answers as the local-file scheme does, and notes each request's range. */
  function serve(file: Uint8Array) {
    const asked: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (_url: string, init?: RequestInit) => {
        const range = new Headers(init?.headers).get("Range");
        asked.push(range ?? "whole");
        const m = range && /^bytes=(\d+)-(\d+)$/.exec(range);
        const body = (m ? file.slice(Number(m[1]), Number(m[2]) + 1) : file) as unknown as BodyInit;
        return new Response(body, { status: m ? 206 : 200 });
      }),
    );
    return asked;
  }

  it("refuses a document over the budget after reading only its header", async () => {
    const file = new Uint8Array(64 * 1024);
    file.set(psdHeader(1, 16_000, 16_000));
    const asked = serve(file);
    await expect(decodeAt("asset://localhost/%2Fbig.psd")).rejects.toThrow(TOO_LARGE);
    expect(asked).toEqual(["bytes=0-25"]);
  });

  it("reads and decodes a document within it", async () => {
    const asked = serve(flatPsd(1, 1, 8, [[1], [2], [3]]));
    expect([...(await decodeAt("asset://localhost/%2Fsmall.psd")).data]).toEqual([1, 2, 3, 255]);
    expect(asked).toEqual(["bytes=0-25", "whole"]);
  });
});
