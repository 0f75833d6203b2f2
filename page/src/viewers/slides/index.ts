import { Presentation } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "slides",
  label: "Presentation",
  extensions: ["pptx", "pptm", "ppsx", "potx", "odp"],
  layout: "full",
  icon: Presentation,
  Component: lazyViewer(() => import("./SlidesViewer")),
};
