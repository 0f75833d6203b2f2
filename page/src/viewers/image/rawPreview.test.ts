import { describe, expect, it } from "vitest";
import { NO_PREVIEW, findPreview, rawPreview } from "./rawPreview";

const bytes = (...parts: (number[] | Uint8Array)[]) => {
  const out = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
};

const segment = (marker: number, payload: number[]) => [
  0xff,
  marker,
  (payload.length + 2) >> 8,
  (payload.length + 2) & 0xff,
  ...payload,
];

// Entropy-coded bytes without any FF, filled to the given length.
const scanData = (length: number, seed: number) => Array.from({ length }, (_, k) => (k * 31 + seed * 7) % 0xfe);

interface JpegOptions {
  frame?: number;
  scan?: number[];
  fill?: boolean;
}

/** A minimal JPEG: SOI, APP0, a frame header, one scan and EOI, `size` bytes long. */
function jpeg(size: number, { frame = 0xc0, scan, fill = false }: JpegOptions = {}, seed = 1) {
  const head = [
    0xff,
    0xd8,
    ...segment(0xe0, [0x4a, 0x46, 0x49, 0x46, 0]),
    ...(fill ? [0xff, 0xff] : []),
    ...segment(frame, [8, 0, 16, 0, 16, 1, 1, 0x11, 0]),
    ...segment(0xda, [1, 1, 0, 0, 0x3f, 0]),
  ];
  const body = scan ?? scanData(size - head.length - 2, seed);
  return bytes(head, body, [0xff, 0xd9]);
}

// A TIFF-style header and IFD padding, as raw files start.
const tiffHead = bytes([0x49, 0x49, 0x2a, 0x00, 8, 0, 0, 0], new Array(120).fill(0));
const noise = (length: number) => Uint8Array.from({ length }, (_, k) => (k * 131 + 17) & 0xff);

function located(file: Uint8Array, part: Uint8Array): [number, number] {
  for (let i = 0; i + part.length <= file.length; i++) {
    if (file[i] === part[0] && file.subarray(i, i + part.length).every((b, k) => b === part[k]))
      return [i, i + part.length];
  }
  throw new Error("part not in file");
}

describe("findPreview", () => {
  const thumb = jpeg(2_000, {}, 2);
  const big = jpeg(40_000, {}, 3);
  const twin = jpeg(3_000, {}, 4);

  const inside = bytes(tiffHead, big.subarray(0, 2), segment(0xe1, [...thumb]), big.subarray(2));
  const progressive = bytes(noise(40), jpeg(900, { frame: 0xc2 }));
  const filled = bytes(noise(40), jpeg(900, { fill: true }));

  it.each([
    ["the full-size preview over the thumbnail", bytes(tiffHead, thumb, noise(500), big, noise(3_000)), big],
    ["the first of two equal previews", bytes(tiffHead, twin, noise(64), jpeg(3_000, {}, 5)), twin],
    ["an outer JPEG over the thumbnail in its APP1", inside, inside.subarray(tiffHead.length)],
    ["a progressive frame", progressive, progressive.subarray(40)],
    ["a fill byte between segments", filled, filled.subarray(40)],
  ])("takes %s", (_, file, expected) => {
    expect(findPreview(file)).toEqual(located(file, expected));
  });

  it("walks entropy data with stuffing and restart markers to its end", () => {
    const scan = [1, 2, 0xff, 0x00, 3, 0xff, 0xd0, 4, 0xff, 0xd7, 5, 0xff, 0x00];
    const file = bytes(noise(33), jpeg(0, { scan }), noise(20));
    expect(findPreview(file)).toEqual(located(file, jpeg(0, { scan })));
  });

  it.each([
    ["lossless (SOF3) sensor data", bytes(tiffHead, jpeg(5_000, { frame: 0xc3 }))],
    ["a truncated stream", bytes(tiffHead, jpeg(5_000).subarray(0, 4_000))],
    ["an end of image before any frame", bytes(tiffHead, [0xff, 0xd8], segment(0xe0, [0]), [0xff, 0xd9])],
    ["a segment length below 2", bytes(tiffHead, [0xff, 0xd8, 0xff, 0xe0, 0, 1, 0xff, 0xd9])],
    ["no JPEG at all", noise(10_000)],
  ])("finds nothing in %s", (_, file) => {
    expect(findPreview(file)).toBeNull();
  });

  it("stays linear when many false starts share one endless scan", () => {
    // 3,000 starts whose first segment jumps to a start-of-scan of its own,
    // each scan beginning at a different place in 8 MB of stuffed bytes
    // that never reach a marker. Walking each start afresh would take hours.
    const count = 3_000;
    const startsAt = 0;
    const scansAt = count * 6;
    const tailAt = scansAt + count * 4;
    const file = new Uint8Array(tailAt + 8_000_000);
    for (let k = 0; k < count; k++) {
      const c = startsAt + 6 * k;
      const r = scansAt + 4 * k;
      const jump = r - (c + 2) - 2;
      file.set([0xff, 0xd8, 0xff, 0xe1, jump >> 8, jump & 0xff], c);
      const into = tailAt + 2 * k - r - 2;
      file.set([0xff, 0xda, into >> 8, into & 0xff], r);
    }
    for (let i = tailAt; i < file.length; i += 2) file[i] = 0xff;
    const preview = jpeg(20_000, {}, 6);
    const withPreview = bytes(preview, file);
    expect(findPreview(file)).toBeNull();
    expect(findPreview(withPreview)).toEqual([0, preview.length]);
  });
});

describe("rawPreview", () => {
  it("gives the preview as a JPEG blob, or the no-preview message", async () => {
    const big = jpeg(10_000, {}, 7);
    const blob = rawPreview(bytes(tiffHead, big).buffer);
    expect(blob.type).toBe("image/jpeg");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(big);
    expect(() => rawPreview(bytes(tiffHead, jpeg(900, { frame: 0xc3 })))).toThrow(NO_PREVIEW);
  });
});
