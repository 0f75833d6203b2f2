import { Database } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "data",
  label: "Data",
  extensions: ["sqlite", "sqlite3", "db", "db3", "parquet"],
  layout: "full",
  icon: Database,
  Component: lazyViewer(() => import("./DataViewer")),
};
