import { lazyViewer } from "../host/lazyViewer";
import { prefetchDocumentText, type ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "text",
  label: "Plain text",
  extensions: ["txt", "text", "log", "srt", "vtt"],
  layout: "reading",
  Component: lazyViewer(() => import("./TextViewer")),
  // The text is read while the viewer's code loads; a long one shows its
  // head first, so the frame waits for none.
  prepare: (doc) => void prefetchDocumentText(doc),
};
