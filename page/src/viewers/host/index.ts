export {
  ToolbarSlotContext,
  StatsSinkContext,
  ActiveContext,
  ViewerContext,
  type StatsSink,
  type ViewerContextValue,
} from "./contexts";
export { ViewerToolbar } from "./ViewerToolbar";
export { useViewerStats } from "./useViewerStats";
export { useIsActive } from "./useIsActive";
export { Busy, LoadingMessage, LoadedView } from "./messages";
export { ViewerMessage } from "./ViewerMessage";
export { Popover, type PopoverProps } from "./Popover";
export { focusDocument, moveInMenu, restoreFocus } from "./focus";
export { ContentsMenu, outlineIndent, type Outline, type OutlineItem } from "./ContentsMenu";
export { openReport, type ReportProblem } from "./report";
export { lazyViewer, preloadViewer } from "./lazyViewer";
export { EarlySlot } from "./earlySlot";
export { traceStep } from "./traceStep";
export { useSelectAll } from "./useSelectAll";
export { useSelectWithin } from "./useSelectWithin";
export { focusInField } from "./selectAll";
export * from "./document";
export * from "./shell";
export * from "./workers";
export * from "./html";
export { MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE } from "./unpackLimit";
export { savePart } from "./parts";
export { shownName } from "./shownName";
export { formatDuration, durationLine, followPlace, mediaPreload, type MediaLike, type PlaceMemory } from "./media";
export { useMediaPlace } from "./useMediaPlace";
export * from "./odf";
export {
  parseDocumentXml,
  parseDocumentXmlOrNull,
  checkXml,
  checkXmlBytes,
  checkPackageXml,
  XmlRefused,
  XML_REFUSED,
} from "./xml";
export { cutXmlElements } from "./xmlCut";
export {
  checkSvgPicturesIn,
  heldSvgPictures,
  holdSvgPictures,
  isSvgAddress,
  placePicture,
  showCheckedSvgPictures,
  useCheckedSvgPictures,
} from "./svgPictures";
