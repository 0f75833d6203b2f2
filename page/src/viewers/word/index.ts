import { FileType } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "word",
  label: "Word",
  extensions: ["docx"],
  layout: "full",
  icon: FileType,
  Component: lazyViewer(() => import("./WordViewer")),
};
