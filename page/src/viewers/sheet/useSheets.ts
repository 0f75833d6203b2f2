import { useEffect, useRef, useState } from "react";
import type { Loaded } from "../host";
import type { SheetTable } from "../host/sheet";
import { CSV_EXTENSIONS, startSheetWorker, type WorkerFactory } from "./startSheetWorker";

/** Delimited text past this size shows its first rows while the rest is read. */
const HEAD_FROM = 1 << 20;
const HEAD_BYTES = 256 * 1024;

/** The first whole lines of a long delimited text, or null (short, or UTF-16). */
export function textHead(bytes: ArrayBuffer, ext: string): ArrayBuffer | null {
  if (!CSV_EXTENSIONS.includes(ext) || bytes.byteLength <= HEAD_FROM) return null;
  const head = new Uint8Array(bytes, 0, HEAD_BYTES);
  if ((head[0] === 0xff && head[1] === 0xfe) || (head[0] === 0xfe && head[1] === 0xff)) return null;
  const end = head.lastIndexOf(10);
  return end <= 0 ? null : bytes.slice(0, end + 1);
}

export type Sheets = Loaded<SheetTable[]> & { head?: boolean };

/**
 * The sheets of the bytes, read in a worker; the previous sheets stay shown
 * while new bytes are read. A long delimited text first shows its head
 * (`head` set) until the whole has been read.
 */
export function useSheets(bytes: Loaded<ArrayBuffer>, ext: string, create?: WorkerFactory): Sheets {
  const [sheets, setSheets] = useState<Sheets>({ state: "loading" });
  const request = useRef(0);
  useEffect(() => {
    const id = ++request.current;
    if (bytes.state === "loading") return;
    if (bytes.state === "error") {
      setSheets({ state: "error", message: bytes.message });
      return;
    }
    let whole = false;
    const head = textHead(bytes.value, ext);
    const first = head && startSheetWorker(head, ext, create);
    first?.done.then(
      (value) => id === request.current && !whole && setSheets({ state: "ready", value, head: true }),
      () => undefined,
    );
    const job = startSheetWorker(bytes.value, ext, create);
    job.done.then(
      (value) => {
        whole = true;
        first?.cancel();
        if (id === request.current) setSheets({ state: "ready", value });
      },
      (e: unknown) => {
        whole = true;
        first?.cancel();
        if (id === request.current) setSheets({ state: "error", message: e instanceof Error ? e.message : String(e) });
      },
    );
    return () => {
      request.current += 1;
      first?.cancel();
      job.cancel();
    };
  }, [bytes, ext, create]);
  return sheets;
}
