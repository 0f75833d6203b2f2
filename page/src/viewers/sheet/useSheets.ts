import { useEffect, useRef, useState } from "react";
import type { Loaded } from "../host";
import type { SheetTable } from "../host/sheet";
import { textHead } from "./head";
import { startSheetWorker, type WorkerFactory } from "./startSheetWorker";

export type Sheets = Loaded<SheetTable[]> & { head?: boolean };

/**
 * The sheets of the bytes, read in a worker; the previous sheets stay shown
 * while new bytes are read. A long delimited text first shows its head
 * (`head` set) until the whole has been read: `early`, the head read before
 * the bytes came, while they are loading, else the head of the bytes.
 */
export function useSheets(
  bytes: Loaded<ArrayBuffer>,
  ext: string,
  create?: WorkerFactory,
  early: ArrayBuffer | null = null,
): Sheets {
  const [sheets, setSheets] = useState<Sheets>({ state: "loading" });
  const request = useRef(0);
  // The early head is shown: the bytes' own head is not read again.
  const earlyShown = useRef(false);
  const waiting = bytes.state === "loading";
  useEffect(() => {
    if (!waiting || !early) return;
    let live = true;
    const job = startSheetWorker(early, ext, create);
    job.done.then(
      (value) => {
        if (!live) return;
        earlyShown.current = true;
        setSheets({ state: "ready", value, head: true });
      },
      () => undefined,
    );
    return () => {
      live = false;
      job.cancel();
    };
  }, [waiting, early, ext, create]);
  useEffect(() => {
    const id = ++request.current;
    if (bytes.state === "loading") return;
    if (bytes.state === "error") {
      setSheets({ state: "error", message: bytes.message });
      return;
    }
    let whole = false;
    const head = earlyShown.current ? null : textHead(bytes.value, ext);
    earlyShown.current = false;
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
