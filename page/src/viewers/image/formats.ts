// Which picture path an extension takes, and what a failed load says.

const rawExtensions = [
  "dng",
  "cr2",
  "cr3",
  "nef",
  "nrw",
  "arw",
  "srf",
  "sr2",
  "orf",
  "raf",
  "rw2",
  "pef",
  "srw",
  "x3f",
  "3fr",
  "iiq",
  "erf",
  "mos",
  "kdc",
] as const;

export const imageExtensions = [
  "png",
  "jpg",
  "jpeg",
  "gif",
  "webp",
  "avif",
  "bmp",
  "ico",
  "svg",
  "heic",
  "heif",
  "tif",
  "tiff",
  "jxl",
  "psd",
  "psb",
  ...rawExtensions,
] as const;

// Formats the web view of some systems cannot decode.
const maybeUnsupported = new Set(["heic", "heif", "tif", "tiff", "avif", "jxl"]);
const raw = new Set<string>(rawExtensions);

type Decoder = "raw" | "psd" | null;

/** The decoder that turns the document into an ordinary picture; null when the web view shows it. */
export function decoderFor(ext: string): Decoder {
  if (ext === "psd" || ext === "psb") return "psd";
  return raw.has(ext) ? "raw" : null;
}

export const UNSUPPORTED_FORMAT = "This picture format can't be shown on this system yet.";
export const DAMAGED_PICTURE = "This picture could not be opened. The file may be damaged.";

/** The message when the picture element fails to load the document. */
export function loadFailureMessage(ext: string): string {
  return maybeUnsupported.has(ext) ? UNSUPPORTED_FORMAT : DAMAGED_PICTURE;
}

/** Why an SVG is not shown, by the check's reason. */
export function svgRefusalMessage(reason: "size" | "expansion" | "external"): string {
  if (reason === "size") return "This picture is too large to show.";
  if (reason === "external") return "This picture refers to entities outside its file, which are not loaded.";
  return "This picture declares entities that expand too far to show safely.";
}
