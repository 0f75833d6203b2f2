import { unzipSync } from "fflate";
import { MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE } from "../host";

const apps: Record<string, string> = { key: "Keynote", pages: "Pages", numbers: "Numbers" };

/** The application that writes documents of this extension. */
export function appName(ext: string): string {
  return apps[ext] ?? "iWork";
}

/** The preview pictures such a package may hold, best first. */
const PREVIEWS = ["preview.jpg", "QuickLook/Thumbnail.jpg", "preview-web.jpg", "preview-micro.jpg"];

/** The best preview picture's bytes; throws the sentence to show when there is none. */
export function previewOf(bytes: Uint8Array, app: string, limit = MAX_UNPACKED_BYTES): Uint8Array {
  let members: Record<string, Uint8Array>;
  try {
    members = unzipSync(bytes, {
      filter: (file) => {
        if (!PREVIEWS.includes(file.name)) return false;
        // The member is unpacked into a buffer of its declared size.
        if (file.originalSize > limit) throw new Error(`This ${app} file could not be read. ${UNPACKS_TOO_LARGE}`);
        return true;
      },
    });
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
