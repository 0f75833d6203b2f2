import { FileArchive } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "archive",
  label: "Archive",
  extensions: ["zip", "jar", "tar", "tgz", "gz"],
  layout: "full",
  icon: FileArchive,
  Component: lazyViewer(() => import("./ArchiveViewer")),
};
