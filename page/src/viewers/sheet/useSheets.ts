import { useEffect, useRef, useState } from "react";
import { assetUrl, type DocumentInfo, type Loaded } from "../host";
import type { SheetTable } from "../host/sheet";
import { startCsvWorker, startSheetWorker, type WorkerFactory } from "./startSheetWorker";

export type Sheets = Loaded<SheetTable[]> & { head?: boolean };

/**
 * The sheets of a workbook's bytes, read in a worker; the previous sheets
 * stay shown while new bytes are read. A big workbook first shows its first
 * rows (`head` set) until the whole has been read.
 */
export function useBookSheets(bytes: Loaded<ArrayBuffer>, ext: string, create?: WorkerFactory): Sheets {
  const [sheets, setSheets] = useState<Sheets>({ state: "loading" });
  const request = useRef(0);
  useEffect(() => {
    const id = ++request.current;
    if (bytes.state === "loading") return;
    if (bytes.state === "error") {
      setSheets({ state: "error", message: bytes.message });
      return;
    }
    const job = startSheetWorker(bytes.value, ext, create, undefined, (head) => {
      if (id === request.current) setSheets({ state: "ready", value: head, head: true });
    });
    job.done.then(
      (value) => id === request.current && setSheets({ state: "ready", value }),
      (e: unknown) =>
        id === request.current && setSheets({ state: "error", message: e instanceof Error ? e.message : String(e) }),
    );
    return () => {
      request.current += 1;
      job.cancel();
    };
  }, [bytes, ext, create]);
  return sheets;
}

/**
 * The sheet of a delimited text, read from the file by a worker, again when
 * it changes; the previous sheet stays shown meanwhile. A long text first
 * shows its head (`head` set) until the whole has been read.
 */
export function useCsvSheets(doc: Pick<DocumentInfo, "path" | "modified" | "ext">, create?: WorkerFactory): Sheets {
  const [sheets, setSheets] = useState<Sheets>({ state: "loading" });
  const { path, modified, ext } = doc;
  useEffect(() => {
    let live = true;
    const job = startCsvWorker(
      assetUrl(path),
      ext,
      (head) => live && setSheets({ state: "ready", value: head, head: true }),
      create,
    );
    job.done.then(
      (value) => live && setSheets({ state: "ready", value }),
      (e: unknown) => live && setSheets({ state: "error", message: e instanceof Error ? e.message : String(e) }),
    );
    return () => {
      live = false;
      job.cancel();
    };
  }, [path, modified, ext, create]);
  return sheets;
}
