import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "text",
  label: "Plain text",
  extensions: ["txt", "text", "log", "srt", "vtt"],
  layout: "reading",
  Component: lazyViewer(() => import("./TextViewer")),
};
