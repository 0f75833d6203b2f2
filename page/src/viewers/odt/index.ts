import { FileType } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "odt",
  label: "OpenDocument Text",
  extensions: ["odt"],
  layout: "full",
  icon: FileType,
  Component: lazyViewer(() => import("./OdtViewer")),
};
