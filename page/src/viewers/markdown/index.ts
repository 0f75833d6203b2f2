import { Hash } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import { prefetchDocumentText, type ViewerDescriptor } from "../host";

/** Texts up to this size are read quickly enough to wait for. */
const QUICK_TEXT_BYTES = 4 * 1024 * 1024;

export const viewer: ViewerDescriptor = {
  id: "markdown",
  label: "Markdown",
  extensions: ["md", "markdown", "mdown", "mkd", "mkdn", "mdx"],
  layout: "reading",
  icon: Hash,
  Component: lazyViewer(() => import("./MarkdownViewer")),
  // The text is read while the viewer's code loads; the frame may wait for
  // one that comes quickly, so its opening is in the first frame.
  prepare: (doc) => {
    const text = prefetchDocumentText(doc);
    return doc.size <= QUICK_TEXT_BYTES ? text : undefined;
  },
};
