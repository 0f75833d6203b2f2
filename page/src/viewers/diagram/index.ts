import { Workflow } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "diagram",
  label: "Diagram",
  extensions: ["mmd", "mermaid", "dot", "gv", "excalidraw", "drawio"],
  layout: "full",
  icon: Workflow,
  Component: lazyViewer(() => import("./DiagramViewer")),
};
