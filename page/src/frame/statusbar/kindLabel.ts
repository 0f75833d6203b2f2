// How the status bar names a document's kind.
import type { DocumentInfo, ViewerDescriptor } from "../../viewers/types";

/**
 * The viewer's label, with the extension added when that viewer claims
 * several; without a viewer, the extension and " file", or "File".
 */
export function kindLabel(
  doc: Pick<DocumentInfo, "ext">,
  viewer: Pick<ViewerDescriptor, "label" | "extensions"> | undefined,
): string {
  const ext = doc.ext.toUpperCase();
  if (viewer) return viewer.extensions.length > 1 && ext !== "" ? `${viewer.label} (${ext})` : viewer.label;
  return ext === "" ? "File" : `${ext} file`;
}
