// Pictures of a package as object URLs, only of types the engine displays.
import { base64OfBytes } from "../base64";
const types: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  svg: "image/svg+xml",
  webp: "image/webp",
  bmp: "image/bmp",
};

/** The MIME type of a displayable picture path; undefined for svm, wmf, emf, tif and the rest. */
export function pictureType(path: string): string | undefined {
  const dot = path.lastIndexOf(".");
  return dot < 0 ? undefined : types[path.slice(dot + 1).toLowerCase()];
}

/** Makes one object URL per picture path and revokes them all on close. */
export class PictureStore {
  private readonly urls = new Map<string, string>();

  constructor(private readonly files: ReadonlyMap<string, Uint8Array>) {}

  /** The member an href names inside the package, if there is one. */
  member(href: string | null | undefined): string | undefined {
    if (!href) return undefined;
    const path = href.replace(/^\.\//, "");
    if (this.files.has(path)) return path;
    try {
      const decoded = decodeURIComponent(path);
      if (this.files.has(decoded)) return decoded;
    } catch {
      // Not percent-encoded text.
    }
    return undefined;
  }

  /** An object URL for a displayable picture the package holds; undefined otherwise. */
  url(href: string | null | undefined): string | undefined {
    const path = this.member(href);
    if (!path) return undefined;
    const type = pictureType(path);
    if (!type) return undefined;
    let url = this.urls.get(path);
    if (!url) {
      const bytes = this.files.get(path)!;
      // SVG goes to the SVG door as inline data; it is never a blob nobody checked.
      url =
        type === "image/svg+xml"
          ? `data:${type};base64,${base64OfBytes(bytes)}`
          : URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
      this.urls.set(path, url);
    }
    return url;
  }

  close(): void {
    for (const url of this.urls.values()) if (url.startsWith("blob:")) URL.revokeObjectURL(url);
    this.urls.clear();
  }
}
