// RGBA pixels as a picture the web view decodes without re-encoding: an
// uncompressed top-down BMP whose bit fields name the bytes in RGBA order.

const HEADER = 14 + 108;

function bmpHeader(width: number, height: number): Uint8Array {
  const header = new Uint8Array(HEADER);
  const view = new DataView(header.buffer);
  const size = width * height * 4;
  header[0] = 0x42;
  header[1] = 0x4d;
  view.setUint32(2, HEADER + size, true);
  view.setUint32(10, HEADER, true);
  view.setUint32(14, 108, true);
  view.setInt32(18, width, true);
  view.setInt32(22, -height, true); // negative: the first row is the top one
  view.setUint16(26, 1, true);
  view.setUint16(28, 32, true);
  view.setUint32(30, 3, true); // bit fields
  view.setUint32(34, size, true);
  view.setUint32(38, 2835, true);
  view.setUint32(42, 2835, true);
  view.setUint32(54, 0x000000ff, true);
  view.setUint32(58, 0x0000ff00, true);
  view.setUint32(62, 0x00ff0000, true);
  view.setUint32(66, 0xff000000, true);
  view.setUint32(70, 0x73524742, true); // sRGB
  return header;
}

/** The pixels (RGBA, top row first) as an image/bmp Blob. */
export function bmpBlob(width: number, height: number, rgba: Uint8ClampedArray): Blob {
  return new Blob([bmpHeader(width, height) as BlobPart, rgba as BlobPart], { type: "image/bmp" });
}
