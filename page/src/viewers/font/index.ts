import { Type } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "font",
  label: "Font",
  extensions: ["ttf", "otf", "woff", "woff2"],
  layout: "reading",
  icon: Type,
  Component: lazyViewer(() => import("./FontViewer")),
};
