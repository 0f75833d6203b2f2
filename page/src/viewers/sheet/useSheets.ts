import { useEffect, useRef, useState } from "react";
import type { Loaded } from "../host";
import type { SheetTable } from "../host/sheet";
import { startSheetWorker, type WorkerFactory } from "./startSheetWorker";

/** The sheets of the bytes, read in a worker; the previous sheets stay shown while new bytes are read. */
export function useSheets(bytes: Loaded<ArrayBuffer>, ext: string, create?: WorkerFactory): Loaded<SheetTable[]> {
  const [sheets, setSheets] = useState<Loaded<SheetTable[]>>({ state: "loading" });
  const request = useRef(0);
  useEffect(() => {
    const id = ++request.current;
    if (bytes.state === "loading") return;
    if (bytes.state === "error") {
      setSheets({ state: "error", message: bytes.message });
      return;
    }
    const job = startSheetWorker(bytes.value, ext, create);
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
