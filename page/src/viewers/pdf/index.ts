import { FileText } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../types";

export const viewer: ViewerDescriptor = {
  id: "pdf",
  label: "PDF",
  extensions: ["pdf"],
  layout: "full",
  icon: FileText,
  Component: lazyViewer(() => import("./PdfViewer")),
};
