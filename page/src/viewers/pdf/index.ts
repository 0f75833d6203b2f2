import { FileText } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import type { ViewerDescriptor } from "../host";
import { openEarly, readEarly } from "./early";
import { startWorker } from "./worker";

export const viewer: ViewerDescriptor = {
  id: "pdf",
  label: "PDF",
  extensions: ["pdf"],
  layout: "full",
  icon: FileText,
  // pdf.js, its worker and the viewer load side by side; a failure shows when
  // the viewer opens the document.
  Component: lazyViewer(() => {
    startWorker();
    import("./engine").catch(() => undefined);
    return import("./PdfViewer");
  }),
  prepare: openEarly,
  prefetch: readEarly,
};
