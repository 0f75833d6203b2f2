import { Sheet } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";

export const viewer: ViewerDescriptor = {
  id: "sheet",
  label: "Spreadsheet",
  extensions: ["csv", "tsv", "tab", "xlsx", "xlsm", "xls", "ods"],
  layout: "full",
  icon: Sheet,
  Component: lazyViewer(() => import("./SheetViewer")),
};
