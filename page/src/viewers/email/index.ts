import { Mail } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "email",
  label: "Email",
  extensions: ["eml"],
  layout: "full",
  icon: Mail,
  Component: lazyViewer(() => import("./EmailViewer")),
};
