import { Film } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "video",
  label: "Video",
  extensions: ["mp4", "m4v", "mov", "webm", "ogv"],
  layout: "full",
  icon: Film,
  Component: lazyViewer(() => import("./VideoViewer")),
};
