import type { PDFDocumentProxy } from "pdfjs-dist";
import { useEffect, useState } from "react";
import type { Outline, OutlineItem } from "../host";
import { resolveDestination } from "./destination";
import { currentEntry, flattenOutline, withPages } from "./outline";

/**
 * The document's outline, read once per document after `after` (so it does
 * not hold up the first drawing); null when it has none.
 */
export function usePdfOutline(
  pdf: PDFDocumentProxy,
  current: number,
  follow: (target: unknown) => void,
  after: Promise<unknown>,
): Outline | null {
  const [items, setItems] = useState<OutlineItem[] | null>(null);
  useEffect(() => {
    let live = true;
    setItems(null);
    after
      .then(() => pdf.getOutline())
      .then((nodes) =>
        withPages(flattenOutline(nodes), async (target) => (await resolveDestination(pdf, target))?.page ?? null),
      )
      .then(
        (list) => live && setItems(list.length ? list : null),
        () => live && setItems(null),
      );
    return () => {
      live = false;
    };
  }, [pdf, after]);
  if (!items) return null;
  return { items, current: currentEntry(items, current), go: (item) => follow(item.target) };
}
