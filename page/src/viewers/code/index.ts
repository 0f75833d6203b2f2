import { FileCode } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";
import { codeExtensions } from "../host/colour/languages";
import { prepareEarly } from "./early";

export const viewer: ViewerDescriptor = {
  id: "code",
  label: "Code",
  extensions: codeExtensions,
  layout: "reading",
  width: "wide",
  icon: FileCode,
  Component: lazyViewer(() => import("./CodeViewer")),
  prepare: prepareEarly,
};
