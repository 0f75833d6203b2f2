// The first lines of a long delimited text, shown while the whole is read.
import { useEffect, useState } from "react";
import { type DocumentInfo, readBytesHead } from "../host";
import { CSV_EXTENSIONS } from "./startSheetWorker";

/** Delimited text past this size shows its first rows while the rest is read. */
const HEAD_FROM = 1 << 20;
const HEAD_BYTES = 256 * 1024;

/** A copy of the whole lines at the start of head, or null (UTF-16, or no line end). */
function headLines(head: Uint8Array): ArrayBuffer | null {
  if ((head[0] === 0xff && head[1] === 0xfe) || (head[0] === 0xfe && head[1] === 0xff)) return null;
  const end = head.lastIndexOf(10);
  return end <= 0 ? null : head.slice(0, end + 1).buffer;
}

/** The first whole lines of a long delimited text, or null (short, or UTF-16). */
export function textHead(bytes: ArrayBuffer, ext: string): ArrayBuffer | null {
  if (!CSV_EXTENSIONS.includes(ext) || bytes.byteLength <= HEAD_FROM) return null;
  return headLines(new Uint8Array(bytes, 0, HEAD_BYTES));
}

/**
 * The same first lines read straight from the file while `waiting` holds,
 * before the whole file is in; null until then and when they cannot be read.
 */
export function useFileHead(doc: Pick<DocumentInfo, "path" | "size" | "ext">, waiting: boolean): ArrayBuffer | null {
  const [head, setHead] = useState<{ path: string; bytes: ArrayBuffer | null } | null>(null);
  const wanted = waiting && CSV_EXTENSIONS.includes(doc.ext) && doc.size > HEAD_FROM;
  const { path } = doc;
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    readBytesHead(path, HEAD_BYTES).then(
      (bytes) => live && setHead({ path, bytes: headLines(new Uint8Array(bytes)) }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [path, wanted]);
  return wanted && head?.path === path ? head.bytes : null;
}
