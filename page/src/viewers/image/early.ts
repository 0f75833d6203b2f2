// The fitted picture of the document about to be shown, asked for before the
// viewer mounts and its view has a size: for the whole screen, which the
// view lies in however the window grows. Once fetched it is decoded, so the
// viewer's first render can show it.
import { versionedAssetUrl, type DocumentInfo } from "../host";
import { EarlySlot } from "../host/earlySlot";
import { traceStep } from "../host/traceStep";
import { fetchFittedPicture, previewBox, previewedExtensions, type FittedPicture } from "./fittedPreview";
import type { Box } from "./layout";

/** A fitted picture fetched and decoded: its own pixels too (0 × 0 when the engine could not tell). */
export type DecodedFit = FittedPicture & Box;

interface Early {
  got: Promise<FittedPicture>;
  /** Settles once the picture is fetched and decoded, or failed. */
  settled: Promise<void>;
  value?: DecodedFit;
  // Held so the engine keeps the decoded pixels until the viewer's own image takes them.
  img?: HTMLImageElement;
}

// An early picture nobody takes is let go after this long.
const early = new EarlySlot<Early>(10_000);

/** The address the viewer shows a version of the picture file from. */
export function pictureSrc(doc: Pick<DocumentInfo, "path" | "modified">): string {
  return versionedAssetUrl(doc);
}

function revoke(held: Early): void {
  held.img = undefined;
  held.got.then(
    (picture) => URL.revokeObjectURL(picture.url),
    () => undefined,
  );
}

async function decode(held: Early): Promise<void> {
  const picture = await held.got;
  traceStep("fitted picture fetched");
  const img = new Image();
  held.img = img;
  img.src = picture.url;
  if (typeof img.decode === "function") await img.decode();
  held.value = { ...picture, w: img.naturalWidth, h: img.naturalHeight };
  traceStep("fitted picture decoded");
}

/**
 * Starts on the fitted picture of a JPEG about to be shown; its extension as
 * the shell gives it. Answers a promise that settles once the picture is
 * fetched and decoded or could not be, when one is on its way.
 */
export function fitEarly(path: string, ext: string): Promise<void> | undefined {
  if (!previewedExtensions.has(ext)) return;
  const asked = early.peek(path);
  if (asked) return asked.settled;
  early.drop();
  const room = {
    w: Math.max(window.innerWidth, window.screen?.availWidth ?? 0),
    h: Math.max(window.innerHeight, window.screen?.availHeight ?? 0),
  };
  const box = previewBox(room, window.devicePixelRatio);
  if (!box) return;
  const got = fetchFittedPicture(path, box);
  const held: Early = { got, settled: Promise.resolve() };
  held.settled = decode(held).catch(() => undefined);
  early.hold(path, held, revoke);
  return held.settled;
}

/** The early picture of the file at path, once; null when there is none. */
export function takeEarly(path: string): Promise<FittedPicture> | null {
  const held = early.take(path);
  if (held) held.img = undefined;
  return held?.got ?? null;
}

/** The early picture of the file at path when it is already decoded, once; null when it is not (yet). */
export function takeDecodedEarly(path: string): DecodedFit | null {
  const value = early.peek(path)?.value;
  if (!value) return null;
  takeEarly(path);
  return value;
}
