// Bounded unpacking of zip packages: the declared sizes of the members taken
// are added up before anything is inflated, and past the limit nothing is.
import { unzipSync } from "fflate";

/** The most a package may unpack to, all members taken together. */
export const UNPACK_LIMIT = 256 * 1024 * 1024;

export class UnpackLimitError extends Error {
  constructor(limit: number) {
    super(`This file unpacks to more than ${Math.round(limit / (1024 * 1024))} MB.`);
    this.name = "UnpackLimitError";
  }
}

export interface UnpackOptions {
  /** Which members to take, by name; all when absent. */
  accept?: (name: string) => boolean;
  /** Overrides UNPACK_LIMIT (tests). */
  limit?: number;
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
  let total = 0;
  unzipSync(bytes, {
    filter: (file) => {
      if (wanted(file.name, accept)) {
        total += file.originalSize;
        if (total > limit) throw new UnpackLimitError(limit);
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
