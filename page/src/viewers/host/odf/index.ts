// The OpenDocument layer the text and presentation readers share.
export { NS, parseXml, isElement, childElements, firstChild, descendants, attr, type Prefix } from "./xml";
export { odpLength, odfLength } from "./length";
export { OdpStyles, type PropertyMap, type StyleProperties } from "./styles";
export { UNPACK_LIMIT, XML_LIMIT, UnpackLimitError, unpackBounded, type UnpackOptions } from "./unpack";
export { openOdf, odfMemberWanted, type OdfPackage } from "./package";
export { pictureType, PictureStore } from "./pictures";
export {
  applyTextProperties,
  applyParagraphProperties,
  paragraphContent,
  inlineContent,
  odfPlainText,
  safeLinkHref,
  type OdfTextContext,
} from "./text";
export { tableRows, buildOdfTable, type OdfTableOptions } from "./table";
export {
  frameContent,
  parseTransform,
  transformPlacement,
  type FrameContent,
  type TransformStep,
  type TransformPlacement,
} from "./frame";
