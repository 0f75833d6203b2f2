import { useEffect, useState } from "react";
import { LoadingMessage, versionedAssetUrl, ViewerMessage, type ViewerProps } from "../host";
import { PictureView } from "./PictureView";

type Decoded = { key: string } & ({ url: string } | { error: string });

/** A Photoshop document, read and decoded off the page into an ordinary picture. */
export function PsdPicture({ doc, zoom }: Pick<ViewerProps, "doc" | "zoom">) {
  const source = versionedAssetUrl(doc);
  const [decoded, setDecoded] = useState<Decoded | null>(null);

  useEffect(() => {
    let live = true;
    let url: string | null = null;
    const stop = new AbortController();
    import("./decode")
      .then((decode) => decode.decodePsd(source, stop.signal))
      .then(
        (blob) => {
          const made = URL.createObjectURL(blob);
          if (!live) return URL.revokeObjectURL(made);
          url = made;
          setDecoded({ key: source, url: made });
        },
        (error: unknown) =>
          live &&
          setDecoded({ key: source, error: error instanceof Error && error.message ? error.message : String(error) }),
      );
    return () => {
      live = false;
      stop.abort();
      if (url) URL.revokeObjectURL(url);
    };
  }, [source]);

  if (!decoded || decoded.key !== source) return <LoadingMessage />;
  if ("error" in decoded) return <ViewerMessage message={decoded.error} />;
  return <PictureView doc={doc} zoom={zoom} src={decoded.url} />;
}
