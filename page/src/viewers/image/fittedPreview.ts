// A JPEG decoded by the shell at the size it is shown: which box to ask for,
// whether it is sharp enough where it is shown, and the fetch.
import { fittedPictureUrl } from "../host";
import { PADDING, type Box } from "./layout";

/** Extensions the shell decodes to a fitted size. */
export const previewedExtensions: ReadonlySet<string> = new Set(["jpg", "jpeg"]);

// The shell's bounds on the box.
const MAX_SIDE = 8192;
const MAX_PIXELS = 4096 * 4096;

/** The box of device pixels a fitted picture is asked for: the room inside the stage; null when there is none. */
export function previewBox(view: Box, ratio: number): Box | null {
  const r = Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
  const w = Math.ceil((view.w - PADDING) * r);
  const h = Math.ceil((view.h - PADDING) * r);
  if (!(w >= 1 && h >= 1) || w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS) return null;
  return { w, h };
}

/** Whether a preview of these pixels shows the picture at this shown size without blurring it. */
export function previewSuffices(preview: Box, shown: Box, ratio: number): boolean {
  const r = Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
  // A pixel of rounding on either side.
  return shown.w * r <= preview.w + 1 && shown.h * r <= preview.h + 1;
}

/** "6000x4000" of the answer's header: the picture's own size, as shown. */
export function pictureSizeOf(header: string | null): Box | null {
  const m = /^(\d{1,6})x(\d{1,6})$/.exec(header ?? "");
  if (!m) return null;
  const [w, h] = [Number(m[1]), Number(m[2])];
  return w > 0 && h > 0 ? { w, h } : null;
}

export interface FittedPicture {
  /** An object URL of the fitted picture; the caller revokes it. */
  url: string;
  /** The picture's own size. */
  full: Box;
}

/** The fitted picture of the file at path; rejects when the shell cannot give one. */
export async function fetchFittedPicture(path: string, box: Box): Promise<FittedPicture> {
  const response = await fetch(fittedPictureUrl(path, box), { cache: "no-store" });
  const full = response.ok ? pictureSizeOf(response.headers.get("X-Picture-Size")) : null;
  if (!full) throw new Error(`no fitted picture (${response.status})`);
  return { url: URL.createObjectURL(await response.blob()), full };
}
