import { useEffect, useState } from "react";
import { LoadingMessage, useDocumentBytes, ViewerMessage, type ViewerProps } from "../host";
import { PictureView } from "./PictureView";

type Decoded = { bytes: ArrayBuffer } & ({ url: string } | { error: string });

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

/** A raw photo, shown by its largest preview picture. */
export function DecodedPicture({ doc, zoom }: Pick<ViewerProps, "doc" | "zoom">) {
  const loaded = useDocumentBytes(doc);
  const bytes = loaded.state === "ready" ? loaded.value : null;
  const [decoded, setDecoded] = useState<Decoded | null>(null);

  useEffect(() => {
    if (!bytes) return;
    let live = true;
    let url: string | null = null;
    import("./decode")
      .then((decode) => decode.rawPreview(bytes))
      .then(
        (blob) => {
          const made = URL.createObjectURL(blob);
          if (!live) return URL.revokeObjectURL(made);
          url = made;
          setDecoded({ bytes, url: made });
        },
        (error) => live && setDecoded({ bytes, error: messageOf(error) }),
      );
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [bytes]);

  if (loaded.state === "error") return <ViewerMessage message={loaded.message} />;
  if (!decoded || decoded.bytes !== bytes) return <LoadingMessage />;
  if ("error" in decoded) return <ViewerMessage message={decoded.error} />;
  return <PictureView doc={doc} zoom={zoom} src={decoded.url} />;
}
