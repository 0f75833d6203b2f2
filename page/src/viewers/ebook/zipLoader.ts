// The book's zip, read member by member. Names and declared sizes are
// listed once without inflating; a member unpacks into its declared size, so
// one that lies comes out cut short rather than filling memory. Every member
// passes the XML door before the reader or the engine parses it.
import { unzipSync } from "fflate";
import { checkXml, checkXmlBytes } from "../host";
import { UNPACK_LIMIT, UnpackLimitError } from "../host/odf";

export interface BookLoader {
  loadText(name: string): string | null;
  loadBlob(name: string, type?: string): Blob | null;
  getSize(name: string): number;
}

const utf8 = new TextDecoder();

export function bookZipLoader(bytes: Uint8Array, limit = UNPACK_LIMIT): BookLoader {
  const sizes = new Map<string, number>();
  let total = 0;
  unzipSync(bytes, {
    filter: (file) => {
      sizes.set(file.name, file.originalSize);
      total += file.originalSize;
      if (total > limit) throw new UnpackLimitError(limit);
      return false;
    },
  });
  const member = (name: string): Uint8Array | null => {
    if (!sizes.has(name)) return null;
    return unzipSync(bytes, { filter: (file) => file.name === name })[name] ?? null;
  };
  return {
    loadText: (name) => {
      const data = member(name);
      return data ? checkXml(utf8.decode(data)) : null;
    },
    loadBlob: (name, type = "") => {
      const data = member(name);
      return data ? new Blob([checkXmlBytes(data) as BlobPart], { type }) : null;
    },
    getSize: (name) => sizes.get(name) ?? 0,
  };
}
