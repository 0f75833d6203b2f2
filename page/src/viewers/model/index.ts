import { Box } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "model",
  label: "3D model",
  extensions: ["glb", "gltf", "stl", "obj", "ply"],
  layout: "full",
  icon: Box,
  Component: lazyViewer(() => import("./ModelViewer")),
};
