// Workbooks to sheets, off the page thread; the library lives only here.
import * as XLSX from "xlsx/xlsx.mjs";
import * as cpexcel from "xlsx/dist/cpexcel.full.mjs";
import { tableBuffers } from "../viewers/host/sheet/table";
import { readWorkbook, type WorkbookLibrary } from "../viewers/sheet/book";
import type { SheetReply, SheetRequest } from "../viewers/sheet/request";

XLSX.set_cptable(cpexcel);

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SheetRequest>) => void) | null;
  postMessage(reply: SheetReply, transfer: Transferable[]): void;
};

scope.onmessage = ({ data }) => {
  let reply: SheetReply;
  try {
    reply = { sheets: readWorkbook(XLSX as unknown as WorkbookLibrary, new Uint8Array(data.bytes)) };
  } catch (e) {
    scope.postMessage({ error: e instanceof Error ? e.message : String(e) }, []);
    return;
  }
  scope.postMessage(reply, tableBuffers(reply.sheets));
};
