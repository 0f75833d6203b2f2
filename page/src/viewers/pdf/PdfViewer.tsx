import { formatCount, LoadingMessage, useViewerStats, useViewState, ViewerMessage, type ViewerProps } from "../host";
import type { Place } from "./layout";
import { PdfPages } from "./PdfPages";
import { useOpenPdf } from "./useOpenPdf";
import "./pdf.css";

const START: Place = { page: 0, frac: -1 };

/** A PDF as one scrolling stack of pages. */
export default function PdfViewer({ doc, zoom }: ViewerProps) {
  const open = useOpenPdf(doc);
  const [place, setPlace] = useViewState<Place>(doc, "place", START);
  useViewerStats(doc, [open.state === "ready" && formatCount(open.opened.sizes.length, "page")]);
  if (open.state === "loading") return <LoadingMessage />;
  if (open.state === "error") return <ViewerMessage message={open.message} />;
  return <PdfPages opened={open.opened} zoom={zoom} place={place} onPlace={setPlace} />;
}
