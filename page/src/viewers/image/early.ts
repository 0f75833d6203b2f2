// The fitted picture of the document about to be shown, asked for before the
// viewer mounts and its view has a size: for the whole screen, which the
// view lies in however the window grows.
import { versionedAssetUrl, type DocumentInfo } from "../host";
import { EarlySlot } from "../host/earlySlot";
import { fetchFittedPicture, previewBox, previewedExtensions, type FittedPicture } from "./fittedPreview";

// An early picture nobody takes is let go after this long.
const early = new EarlySlot<Promise<FittedPicture>>(10_000);

/** The address the viewer shows a version of the picture file from. */
export function pictureSrc(doc: Pick<DocumentInfo, "path" | "modified">): string {
  return versionedAssetUrl(doc);
}

function revoke(got: Promise<FittedPicture>): void {
  got.then(
    (picture) => URL.revokeObjectURL(picture.url),
    () => undefined,
  );
}

/** Starts on the fitted picture of a JPEG about to be shown; its extension as the shell gives it. */
export function fitEarly(path: string, ext: string): void {
  if (!previewedExtensions.has(ext)) return;
  if (early.holds(path)) return;
  early.drop();
  const room = {
    w: Math.max(window.innerWidth, window.screen?.availWidth ?? 0),
    h: Math.max(window.innerHeight, window.screen?.availHeight ?? 0),
  };
  const box = previewBox(room, window.devicePixelRatio);
  if (!box) return;
  const got = fetchFittedPicture(path, box);
  got.catch(() => undefined);
  early.hold(path, got, revoke);
}

/** The early picture of the file at path, once; null when there is none. */
export function takeEarly(path: string): Promise<FittedPicture> | null {
  return early.take(path);
}
