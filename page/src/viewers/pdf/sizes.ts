// Page sizes at scale 1, as the layout takes them.
import type { PDFDocumentProxy } from "pdfjs-dist";
import type { PageSize } from "./layout";

// Pages asked for their size at once: a drawing asked for meanwhile waits
// behind no more than these in the worker.
const SIZE_BATCH = 64;

type SizeSource = Pick<PDFDocumentProxy, "numPages" | "getPage">;

export async function pageSize(pdf: SizeSource, index: number): Promise<PageSize> {
  const viewport = (await pdf.getPage(index + 1)).getViewport({ scale: 1 });
  return { w: viewport.width, h: viewport.height };
}

/**
 * Every page's size, batch by batch while wanted, the first page's given; a
 * page that cannot tell keeps the first page's size.
 */
export async function allSizes(pdf: SizeSource, first: PageSize, wanted: () => boolean): Promise<PageSize[]> {
  const sizes = [first];
  for (let start = 1; start < pdf.numPages && wanted(); start += SIZE_BATCH) {
    const end = Math.min(pdf.numPages, start + SIZE_BATCH);
    const batch = Array.from({ length: end - start }, (_, i) => pageSize(pdf, start + i).catch(() => first));
    sizes.push(...(await Promise.all(batch)));
  }
  return sizes;
}

export function sameSizes(a: readonly PageSize[], b: readonly PageSize[]): boolean {
  return a.length === b.length && a.every((s, i) => s.w === b[i].w && s.h === b[i].h);
}
