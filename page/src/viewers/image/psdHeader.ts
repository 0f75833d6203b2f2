// What a Photoshop header says about the picture, read before any pixel is.

/** Bytes the flattened picture may take as 8-bit RGBA: an 8,192² document. */
export const PICTURE_BUDGET = 256 * 1024 * 1024;

export const TOO_LARGE = "This picture is too large to show.";

interface PsdHeader {
  width: number;
  height: number;
  channels: number;
  depth: number;
}

/** The header of a PSD or PSB; null when the bytes do not start with one. */
export function readPsdHeader(data: Uint8Array): PsdHeader | null {
  if (data.length < 26) return null;
  if (data[0] !== 0x38 || data[1] !== 0x42 || data[2] !== 0x50 || data[3] !== 0x53) return null;
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  const version = view.getUint16(4);
  if (version !== 1 && version !== 2) return null;
  return {
    channels: view.getUint16(12),
    height: view.getUint32(14),
    width: view.getUint32(18),
    depth: view.getUint16(22),
  };
}

/**
 * False when the header names a picture whose pixels would not fit the
 * budget, so that nothing is decoded. Anything not a Photoshop header is left
 * to the reader to refuse.
 */
export function psdFits(data: Uint8Array): boolean {
  const header = readPsdHeader(data);
  return !header || header.width * header.height * 4 <= PICTURE_BUDGET;
}
