import { BookText } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "fb2",
  label: "FictionBook",
  extensions: ["fb2"],
  layout: "reading",
  icon: BookText,
  Component: lazyViewer(() => import("./Fb2Viewer")),
};
