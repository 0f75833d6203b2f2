// The flattened picture of a Photoshop document, as 8-bit RGBA pixels. Runs
// in a worker: there is no canvas, so pixels are plain arrays.
import { initializeCanvas, readPsd } from "ag-psd";
import { PICTURE_BUDGET, TOO_LARGE, psdFits } from "./psdHeader";

const NO_COMPOSITE = "This Photoshop file has no flattened picture. Save it with Maximize Compatibility on.";
const CANNOT_DRAW = "Could not draw this picture.";

export interface Pixels {
  width: number;
  height: number;
  /** RGBA, row by row from the top. */
  data: Uint8ClampedArray;
}

initializeCanvas(
  (width, height) => {
    if (typeof OffscreenCanvas === "undefined") throw new Error(CANNOT_DRAW);
    return new OffscreenCanvas(width, height) as unknown as HTMLCanvasElement;
  },
  (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }) as ImageData,
);

/** Deeper samples brought to 8 bits, as the reader's own canvas drawing does. */
function toEightBit(source: Uint8ClampedArray | Uint16Array | Float32Array): Uint8ClampedArray {
  if (source instanceof Uint8ClampedArray) return source;
  const out = new Uint8ClampedArray(source.length);
  if (source instanceof Uint16Array) {
    for (let i = 0; i < source.length; i++) out[i] = source[i] >>> 8;
  } else {
    for (let i = 0; i < source.length; i += 4) {
      out[i] = Math.round(Math.pow(source[i], 1 / 2.2) * 255);
      out[i + 1] = Math.round(Math.pow(source[i + 1], 1 / 2.2) * 255);
      out[i + 2] = Math.round(Math.pow(source[i + 2], 1 / 2.2) * 255);
      out[i + 3] = Math.round(source[i + 3] * 255);
    }
  }
  return out;
}

/** The document's composite; a document over the budget is refused before decoding. */
export function readComposite(data: Uint8Array): Pixels {
  if (!psdFits(data)) throw new Error(TOO_LARGE);
  let picture: { width: number; height: number; data: Uint8ClampedArray | Uint16Array | Float32Array } | undefined;
  try {
    picture = readPsd(data, {
      skipLayerImageData: true,
      skipThumbnail: true,
      useImageData: true,
      // Deeper samples and colour conversions take more than the RGBA result.
      totalMemoryLimit: 2 * PICTURE_BUDGET,
    }).imageData as typeof picture;
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    if (reason === "Exceeded memory limit") throw new Error(TOO_LARGE);
    throw new Error(`Could not read this Photoshop file. ${reason}`);
  }
  if (!picture) throw new Error(NO_COMPOSITE);
  return { width: picture.width, height: picture.height, data: toEightBit(picture.data) };
}

/** A decoding worker's answer: the pixels or why there are none. */
export type PsdReply = { pixels: Pixels } | { error: string };
