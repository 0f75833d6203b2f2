import { unzipSync } from "fflate";

const apps: Record<string, string> = { key: "Keynote", pages: "Pages", numbers: "Numbers" };

/** The application that writes documents of this extension. */
export function appName(ext: string): string {
  return apps[ext] ?? "iWork";
}

/** The preview pictures such a package may hold, best first. */
const PREVIEWS = ["preview.jpg", "QuickLook/Thumbnail.jpg", "preview-web.jpg", "preview-micro.jpg"];

/**
 * The most a preview picture may unpack to: previews are JPEGs of a few
 * megabytes at most, and only the one shown is inflated.
 */
export const PREVIEW_LIMIT = 32 * 1024 * 1024;

/** The best preview picture's bytes; throws the sentence to show when there is none. */
export function previewOf(bytes: Uint8Array, app: string, limit = PREVIEW_LIMIT): Uint8Array {
  let members: Record<string, Uint8Array>;
  try {
    // A first pass only reads the names, so at most the best picture is inflated.
    const present = new Map<string, number>();
    unzipSync(bytes, {
      filter: (file) => {
        if (PREVIEWS.includes(file.name)) present.set(file.name, file.originalSize);
        return false;
      },
    });
    const best = PREVIEWS.find((name) => present.has(name));
    if (best !== undefined && present.get(best)! > limit) {
      throw new Error(
        `This ${app} file's preview picture unpacks to more than ${Math.round(limit / (1024 * 1024))} MB, too large to show.`,
      );
    }
    members = best === undefined ? {} : unzipSync(bytes, { filter: (file) => file.name === best });
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    if (/zip|signature|end of central/i.test(message))
      throw new Error(`This ${app} file could not be read. Save it again in ${app} to show it here.`);
    throw error;
  }
  const found = PREVIEWS.find((name) => members[name]);
  if (!found) throw new Error(`This ${app} file has no preview picture inside it.`);
  return members[found];
}
