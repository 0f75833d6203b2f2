import { unzipSync } from "fflate";
import { MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE } from "../host";
import { isTar, tarMembers } from "./tar";

export interface ComicPages {
  count: number;
  /** The picture paths in page order. */
  names: string[];
  /** The object URL of page i, made on first request and kept. */
  url(i: number): string;
  /** Revokes every URL made. */
  close(): void;
}

const types: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  webp: "image/webp",
  avif: "image/avif",
  bmp: "image/bmp",
};

const extensionOf = (name: string) => name.slice(name.lastIndexOf(".") + 1).toLowerCase();

/** A picture that is a page: not hidden, not a resource fork. */
export function isPage(name: string): boolean {
  const base = name.slice(name.lastIndexOf("/") + 1);
  return name.includes(".") && extensionOf(name) in types && !base.startsWith(".") && !name.startsWith("__MACOSX/");
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** The most one page may unpack to: a picture of a hundred megapixels, packed, is far less. */
export const PAGE_UNPACKED_BYTES = 64 * 1024 * 1024;
export const PAGE_TOO_LARGE = "A page unpacks to more than 64 MB.";

/** Opens the pages of a zip or tar comic; throws when it is unreadable or unpacks past the limit. */
export function openPages(buffer: ArrayBuffer | Uint8Array, limit = MAX_UNPACKED_BYTES): ComicPages {
  const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
  let total = 0;
  let unpack: (name: string) => Uint8Array;
  const names: string[] = [];
  if (isTar(bytes)) {
    const members = new Map<string, Uint8Array>();
    for (const member of tarMembers(bytes)) {
      if (!isPage(member.name)) continue;
      if (!members.has(member.name)) names.push(member.name);
      members.set(member.name, member.data);
      total += member.data.length;
    }
    unpack = (name) => members.get(name)!;
  } else {
    // A walk of the directory only: the filter unpacks nothing.
    unzipSync(bytes, {
      filter: (file) => {
        if (isPage(file.name)) {
          if (file.originalSize > PAGE_UNPACKED_BYTES) throw new Error(PAGE_TOO_LARGE);
          names.push(file.name);
          total += file.originalSize;
        }
        return false;
      },
    });
    unpack = (name) => unzipSync(bytes, { filter: (file) => file.name === name })[name];
  }
  if (total > limit) throw new Error(UNPACKS_TOO_LARGE);
  names.sort(collator.compare);

  const urls = new Map<number, string>();
  let closed = false;
  return {
    count: names.length,
    names,
    url(i) {
      const made = urls.get(i);
      if (made !== undefined || closed || i < 0 || i >= names.length) return made ?? "";
      const name = names[i];
      const url = URL.createObjectURL(
        new Blob([unpack(name) as Uint8Array<ArrayBuffer>], { type: types[extensionOf(name)] }),
      );
      urls.set(i, url);
      return url;
    },
    close() {
      closed = true;
      for (const url of urls.values()) URL.revokeObjectURL(url);
      urls.clear();
    },
  };
}
