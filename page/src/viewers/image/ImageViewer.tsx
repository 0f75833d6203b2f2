import { assetUrl } from "../../shell/bridge";
import type { ViewerProps } from "../types";
import { DecodedPicture } from "./DecodedPicture";
import { decoderFor } from "./formats";
import { PictureView } from "./PictureView";
import { SvgPicture } from "./SvgPicture";

/** A picture: straight from the file when the web view decodes it, else decoded or checked first. */
export default function ImageViewer({ doc, zoom }: ViewerProps) {
  if (decoderFor(doc.ext)) return <DecodedPicture doc={doc} zoom={zoom} />;
  if (doc.ext === "svg") return <SvgPicture doc={doc} zoom={zoom} />;
  // The query makes a change on disk load afresh instead of from the picture cache.
  return <PictureView doc={doc} zoom={zoom} src={`${assetUrl(doc.path)}?v=${doc.modified}`} />;
}
