import { Image } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";
import { fitEarly } from "./early";
import { imageExtensions } from "./formats";

export const viewer: ViewerDescriptor = {
  id: "image",
  label: "Image",
  extensions: imageExtensions,
  layout: "full",
  icon: Image,
  Component: lazyViewer(() => import("./ImageViewer")),
  // The frame may wait for a large JPEG's fitted picture, so it is in the first frame.
  prepare: (doc) => fitEarly(doc.path, doc.ext),
  prefetch: fitEarly,
};
