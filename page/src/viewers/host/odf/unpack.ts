// Bounded unpacking of zip packages: the declared sizes of the members taken
// are added up before anything is inflated, and past the limit nothing is.
import { unzipSync } from "fflate";

/** The most a package may unpack to, all members taken together. */
export const UNPACK_LIMIT = 256 * 1024 * 1024;

/**
 * The most its XML may unpack to. The page parses all of it at once and
 * builds the document from it: 16 MB of markup is some hundred thousand
 * paragraphs, about what it parses in a second or two; the readers then
 * build only the first part of that.
 */
export const XML_LIMIT = 16 * 1024 * 1024;

const megabytes = (bytes: number) => Math.round(bytes / (1024 * 1024));

export class UnpackLimitError extends Error {
  constructor(limit: number, what: "file" | "text" = "file") {
    super(
      what === "text"
        ? `The text of this file unpacks to more than ${megabytes(limit)} MB, more than can be laid out here.`
        : `This file unpacks to more than ${megabytes(limit)} MB.`,
    );
    this.name = "UnpackLimitError";
  }
}

export interface UnpackOptions {
  /** Which members to take, by name; all when absent. */
  accept?: (name: string) => boolean;
  /** Overrides UNPACK_LIMIT (tests). */
  limit?: number;
  /** Overrides XML_LIMIT, for the members whose names end in .xml or .rels. */
  xmlLimit?: number;
}

/**
 * The members of a zip package by name. fflate allocates each member at its
 * declared size and never writes past it, so the sum of declared sizes is a
 * true bound; a member that lies smaller only comes out truncated.
 */
export function unpackBounded(bytes: Uint8Array, options: UnpackOptions = {}): Map<string, Uint8Array> {
  const limit = options.limit ?? UNPACK_LIMIT;
  const accept = options.accept;
  // A first pass only adds up the declared sizes, so nothing is inflated
  // when the package is too large.
  const xmlLimit = options.xmlLimit ?? XML_LIMIT;
  let total = 0;
  let xml = 0;
  unzipSync(bytes, {
    filter: (file) => {
      if (wanted(file.name, accept)) {
        total += file.originalSize;
        if (total > limit) throw new UnpackLimitError(limit);
        if (/\.(?:xml|rels)$/i.test(file.name)) xml += file.originalSize;
        if (xml > xmlLimit) throw new UnpackLimitError(xmlLimit, "text");
      }
      return false;
    },
  });
  const files = unzipSync(bytes, { filter: (file) => wanted(file.name, accept) });
  return new Map(Object.entries(files));
}

function wanted(name: string, accept: ((name: string) => boolean) | undefined): boolean {
  return !name.endsWith("/") && (!accept || accept(name));
}
