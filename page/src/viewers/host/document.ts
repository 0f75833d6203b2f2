// Everything a viewer needs to get at its document.
export {
  useDocumentText,
  useDocumentBytes,
  useLoader,
  readTextHead,
  readBytesHead,
  readUrlBytes,
  prefetchDocumentText,
  prefetchQuickText,
  type Loaded,
  type RangeSource,
} from "../loaders";
export { assetUrl, fittedPictureUrl, mediaUrl } from "../../ground/bridge";
export { versionedAssetUrl, versionedMediaUrl } from "./versionedUrl";
export { dirname, tildePath, hasHiddenStep, isAbsoluteUrl, resolvePath } from "../paths";
export { formatSize, formatCount } from "../format";
export { useViewState, purgeViewState } from "../viewState";
export type { DocumentInfo, ViewerProps, ViewerDescriptor } from "../types";
