import { useEffect, useState } from "react";
import { assetUrl, type DocumentInfo, type Loaded } from "../host";
import type { SheetTable } from "../host/sheet";
import { startSheetWorker, type WorkerFactory } from "./startSheetWorker";

export type Sheets = Loaded<SheetTable[]> & { head?: boolean };

/**
 * The sheets of a spreadsheet or delimited text, read from the file by a
 * worker, again when it changes; the previous sheets stay shown meanwhile.
 * A big file first shows its first rows (`head` set) until the whole has
 * been read.
 */
export function useSheets(doc: Pick<DocumentInfo, "path" | "modified" | "ext">, create?: WorkerFactory): Sheets {
  const [sheets, setSheets] = useState<Sheets>({ state: "loading" });
  const { path, modified, ext } = doc;
  useEffect(() => {
    let live = true;
    const job = startSheetWorker(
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
