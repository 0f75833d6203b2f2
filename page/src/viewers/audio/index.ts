import { Music } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "audio",
  label: "Audio",
  extensions: ["mp3", "m4a", "aac", "wav", "flac", "ogg", "oga", "opus"],
  layout: "full",
  icon: Music,
  Component: lazyViewer(() => import("./AudioViewer")),
};
