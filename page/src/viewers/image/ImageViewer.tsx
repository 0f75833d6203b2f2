import { assetUrl, type ViewerProps } from "../host";
import { DecodedPicture } from "./DecodedPicture";
import { decoderFor } from "./formats";
import { PictureView } from "./PictureView";
import { PsdPicture } from "./PsdPicture";
import { SvgPicture } from "./SvgPicture";

/** A picture: straight from the file when the web view decodes it, else decoded or checked first. */
export default function ImageViewer({ doc, zoom }: ViewerProps) {
  const decoder = decoderFor(doc.ext);
  if (decoder === "psd") return <PsdPicture doc={doc} zoom={zoom} />;
  if (decoder === "raw") return <DecodedPicture doc={doc} zoom={zoom} />;
  if (doc.ext === "svg") return <SvgPicture doc={doc} zoom={zoom} />;
  // The query makes a change on disk load afresh instead of from the picture cache.
  return <PictureView doc={doc} zoom={zoom} src={`${assetUrl(doc.path)}?v=${doc.modified}`} />;
}
