import { Hash } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import { prefetchQuickText, type ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "markdown",
  label: "Markdown",
  extensions: ["md", "markdown", "mdown", "mkd", "mkdn", "mdx"],
  layout: "reading",
  icon: Hash,
  Component: lazyViewer(() => import("./MarkdownViewer")),
  // The text is read while the viewer's code loads; the frame may wait for
  // one that comes quickly, so its opening is in the first frame.
  prepare: prefetchQuickText,
};
