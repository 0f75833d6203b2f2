import { FileImage } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "iwork",
  label: "iWork",
  extensions: ["key", "pages", "numbers"],
  layout: "full",
  icon: FileImage,
  Component: lazyViewer(() => import("./IworkViewer")),
};
