import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../types";

export { PlainTextView } from "./PlainTextView";
export { useTextCounts } from "./useTextCounts";

export const viewer: ViewerDescriptor = {
  id: "text",
  label: "Plain text",
  extensions: ["txt", "text", "log", "srt", "vtt"],
  layout: "reading",
  Component: lazyViewer(() => import("./TextViewer")),
};
