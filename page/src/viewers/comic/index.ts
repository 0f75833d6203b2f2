import { BookImage } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "comic",
  label: "Comic",
  extensions: ["cbz", "cbt"],
  layout: "full",
  icon: BookImage,
  Component: lazyViewer(() => import("./ComicViewer")),
};
