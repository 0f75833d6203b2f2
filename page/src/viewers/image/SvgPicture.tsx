import { useEffect, useState } from "react";
import { guardSvg, LoadingMessage, MAX_SVG_BYTES, versionedAssetUrl, ViewerMessage, type ViewerProps } from "../host";
import { svgRefusalMessage } from "./formats";
import { PictureView } from "./PictureView";

type Checked = { key: string } & ({ url: string } | { message: string });

/** An SVG, shown only once it has been checked off the page. */
export function SvgPicture({ doc, zoom }: Pick<ViewerProps, "doc" | "zoom">) {
  const source = versionedAssetUrl(doc);
  const tooLarge = doc.size > MAX_SVG_BYTES;
  const [checked, setChecked] = useState<Checked | null>(null);

  useEffect(() => {
    if (tooLarge) return;
    let live = true;
    let url: string | null = null;
    const job = guardSvg(source);
    job.promise.then(
      (result) => {
        if (!live) return "url" in result && URL.revokeObjectURL(result.url);
        if ("url" in result) url = result.url;
        setChecked({ key: source, ...("url" in result ? result : { message: svgRefusalMessage(result.refused) }) });
      },
      (error: unknown) => {
        if (live) setChecked({ key: source, message: error instanceof Error ? error.message : String(error) });
      },
    );
    return () => {
      live = false;
      job.cancel();
      if (url) URL.revokeObjectURL(url);
    };
  }, [source, tooLarge]);

  if (tooLarge) return <ViewerMessage message={svgRefusalMessage("size")} />;
  if (!checked || checked.key !== source) return <LoadingMessage />;
  if ("message" in checked) return <ViewerMessage message={checked.message} />;
  return <PictureView doc={doc} zoom={zoom} src={checked.url} />;
}
