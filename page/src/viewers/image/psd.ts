// The flattened picture of a Photoshop document.

export const NO_COMPOSITE =
  "This Photoshop file has no flattened picture. Save it with Maximize Compatibility on.";
export const CANNOT_DRAW = "Could not draw this picture.";

// The web view draws nothing on a canvas larger than this many pixels.
const MAX_CANVAS_AREA = 268_435_456;

/**
 * False when the header names a picture too large to draw, so that the
 * composite is never allocated. Anything not a Photoshop header is left to
 * the reader to refuse.
 */
export function psdSizeDrawable(data: Uint8Array): boolean {
  if (data.length < 26) return true;
  if (data[0] !== 0x38 || data[1] !== 0x42 || data[2] !== 0x50 || data[3] !== 0x53) return true;
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  const version = view.getUint16(4);
  if (version !== 1 && version !== 2) return true;
  const height = view.getUint32(14);
  const width = view.getUint32(18);
  return width * height <= MAX_CANVAS_AREA;
}

function toPng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    try {
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error(CANNOT_DRAW))), "image/png");
    } catch {
      reject(new Error(CANNOT_DRAW));
    }
  });
}

/** The document's composite as a PNG. */
export async function decodePsd(bytes: ArrayBuffer | Uint8Array): Promise<Blob> {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (!psdSizeDrawable(data)) throw new Error(CANNOT_DRAW);
  const { readPsd } = await import("ag-psd");
  let canvas: HTMLCanvasElement | undefined;
  try {
    canvas = readPsd(data, { skipLayerImageData: true, skipThumbnail: true }).canvas;
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`Could not read this Photoshop file. ${reason}`);
  }
  if (!canvas) throw new Error(NO_COMPOSITE);
  const png = await toPng(canvas);
  // Free the composite's pixels now rather than at the next collection.
  canvas.width = 0;
  canvas.height = 0;
  return png;
}
