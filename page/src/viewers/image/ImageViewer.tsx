import type { ViewerProps } from "../host";
import { DecodedPicture } from "./DecodedPicture";
import { pictureSrc } from "./early";
import { previewedExtensions } from "./fittedPreview";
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
  return <PictureView doc={doc} zoom={zoom} src={pictureSrc(doc)} fitFirst={previewedExtensions.has(doc.ext)} />;
}
