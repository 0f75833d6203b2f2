// The fitted picture of the document about to be shown, asked for before the
// viewer mounts and its view has a size: for the whole screen, which the
// view lies in however the window grows.
import { assetUrl, type DocumentInfo } from "../host";
import { fetchFittedPicture, previewBox, previewedExtensions, type FittedPicture } from "./fittedPreview";

// An early picture nobody takes is let go after this long.
const KEEP_MS = 10_000;

let early: { path: string; got: Promise<FittedPicture>; timer: ReturnType<typeof setTimeout> } | null = null;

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

/** Starts on the fitted picture of a JPEG about to be shown; its extension as the shell gives it. */
export function fitEarly(path: string, ext: string): void {
  if (!previewedExtensions.has(ext)) return;
  if (early?.path === path) return;
  dropEarly();
  const room = {
    w: Math.max(window.innerWidth, window.screen?.availWidth ?? 0),
    h: Math.max(window.innerHeight, window.screen?.availHeight ?? 0),
  };
  const box = previewBox(room, window.devicePixelRatio);
  if (!box) return;
  const got = fetchFittedPicture(path, box);
  got.catch(() => undefined);
  early = { path, got, timer: setTimeout(dropEarly, KEEP_MS) };
}

/** The early picture of the file at path, once; null when there is none. */
export function takeEarly(path: string): Promise<FittedPicture> | null {
  if (early?.path !== path) return null;
  const { got } = early;
  clearTimeout(early.timer);
  early = null;
  return got;
}
