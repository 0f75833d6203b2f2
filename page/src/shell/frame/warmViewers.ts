// A running window loads the code of the commonest viewers (and so the PDF
// worker) once its start is over, so that the first file dropped or opened
// in it does not wait for that code; one after another, off the first frame.
import { preloadViewer } from "../../viewers/host";
import { viewerFor } from "../../viewers/registry";
import type { ViewerQuery } from "../../viewers/types";

/** The kinds whose viewers are kept ready: PDFs, pictures, office files, texts. */
export const WARM_KINDS: readonly ViewerQuery[] = [
  { ext: "pdf", isText: false },
  { ext: "jpg", isText: false },
  { ext: "docx", isText: false },
  { ext: "xlsx", isText: false },
  { ext: "txt", isText: true },
];

/** Loads the viewers of kinds one after another; settles once all are in or failed. */
export function warmViewers(kinds: readonly ViewerQuery[] = WARM_KINDS, find = viewerFor): Promise<void> {
  let chain = Promise.resolve();
  for (const kind of kinds) {
    const viewer = find(kind);
    if (viewer) chain = chain.then(() => preloadViewer(viewer.Component)).catch(() => undefined);
  }
  return chain;
}
