import { NotebookPen } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "notebook",
  label: "Jupyter notebook",
  extensions: ["ipynb"],
  layout: "reading",
  width: "wide",
  icon: NotebookPen,
  Component: lazyViewer(() => import("./NotebookViewer")),
};
