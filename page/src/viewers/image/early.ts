// The fitted picture of the document about to be shown, asked for before the
// viewer mounts and its view has a size: for the whole window, which the
// view lies in.
import { assetUrl, type DocumentInfo } from "../host";
import { fetchFittedPicture, previewBox, previewedExtensions, type FittedPicture } from "./fittedPreview";

// An early picture nobody takes is let go after this long.
const KEEP_MS = 10_000;

let early: { src: string; got: Promise<FittedPicture>; timer: ReturnType<typeof setTimeout> } | null = null;

/** The address the viewer shows a version of the picture file from. */
export function pictureSrc(doc: Pick<DocumentInfo, "path" | "modified">): string {
  // The query makes a change on disk load afresh instead of from the picture cache.
  return `${assetUrl(doc.path)}?v=${doc.modified}`;
}

function dropEarly(): void {
  if (!early) return;
  clearTimeout(early.timer);
  early.got.then(
    (picture) => URL.revokeObjectURL(picture.url),
    () => undefined,
  );
  early = null;
}

/** Starts on the fitted picture of a JPEG about to be shown. */
export function fitEarly(doc: Pick<DocumentInfo, "path" | "modified" | "ext">): void {
  if (!previewedExtensions.has(doc.ext)) return;
  const src = pictureSrc(doc);
  if (early?.src === src) return;
  dropEarly();
  const box = previewBox({ w: window.innerWidth, h: window.innerHeight }, window.devicePixelRatio);
  if (!box) return;
  const got = fetchFittedPicture(doc.path, box);
  got.catch(() => undefined);
  early = { src, got, timer: setTimeout(dropEarly, KEEP_MS) };
}

/** The early picture of src, once; null when there is none. */
export function takeEarly(src: string): Promise<FittedPicture> | null {
  if (early?.src !== src) return null;
  const { got } = early;
  clearTimeout(early.timer);
  early = null;
  return got;
}
