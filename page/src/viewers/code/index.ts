import { FileCode } from "lucide-react";
import { lazyViewer } from "../host/lazyViewer";
import { prefetchQuickText, type ViewerDescriptor } from "../host";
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
  // The colours and the text are made ready while the viewer's code loads;
  // the frame may wait for a text that comes quickly, so the source is in its first frame.
  prepare: (doc) => {
    prepareEarly(doc);
    return prefetchQuickText(doc);
  },
};
