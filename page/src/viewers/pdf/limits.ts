// Bounds on what one PDF may make pdf.js hold.

/** Decoded image pixels, beyond which pdf.js leaves an image out. */
export const MAX_IMAGE_PIXELS = 64 * 1024 * 1024;
/** Bytes of one canvas pdf.js itself makes (image scaling, patterns): as a page's drawing. */
export const CANVAS_MAX_BYTES = 16_000_000 * 4;
/** A document claiming more pages is taken as damaged: its page tree is not believed. */
export const MAX_PAGES = 100_000;

/** A page count past the cap, named as pdf.js names a damaged file. */
class TooManyPages extends Error {
  override name = "InvalidPDFException";
  constructor(readonly count: number) {
    super(`The document claims ${count} pages.`);
  }
}

/** Throws when the document claims more pages than the viewer will lay out. */
export function checkPageCount(pdf: { numPages: number }): void {
  if (!(pdf.numPages <= MAX_PAGES)) throw new TooManyPages(pdf.numPages);
}
