import { BookOpen } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "ebook",
  label: "eBook",
  extensions: ["epub"],
  layout: "full",
  icon: BookOpen,
  Component: lazyViewer(() => import("./EbookViewer")),
};
