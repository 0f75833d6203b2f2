import { FileText } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "rtf",
  label: "Rich Text",
  extensions: ["rtf"],
  layout: "full",
  icon: FileText,
  Component: lazyViewer(() => import("./RtfViewer")),
};
