// Workbooks to sheets, off the page thread; the library lives only here.
// A big workbook's first rows are answered first (see bookHead).
import * as XLSX from "xlsx/xlsx.mjs";
import * as cpexcel from "xlsx/dist/cpexcel.full.mjs";
import { tableBuffers, type SheetTable } from "../viewers/host/sheet/table";
import { readWorkbook, type WorkbookLibrary } from "../viewers/sheet/book";
import { workbookHead } from "../viewers/sheet/bookHead";
import type { HeadedReply, SheetRequest } from "../viewers/sheet/request";

XLSX.set_cptable(cpexcel);

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SheetRequest>) => void) | null;
  postMessage(reply: HeadedReply, transfer: Transferable[]): void;
};

const library = XLSX as unknown as WorkbookLibrary;

scope.onmessage = ({ data }) => {
  const bytes = new Uint8Array(data.bytes);
  let head: SheetTable[] | null = null;
  try {
    const part = data.ext === "xlsx" || data.ext === "xlsm" ? workbookHead(bytes) : null;
    head = part && readWorkbook(library, part);
  } catch {
    // No head: the whole read says what is wrong.
  }
  if (head && head.length > 0) scope.postMessage({ head }, tableBuffers(head));
  let reply: HeadedReply;
  try {
    reply = { sheets: readWorkbook(library, bytes) };
  } catch (e) {
    scope.postMessage({ error: e instanceof Error ? e.message : String(e) }, []);
    return;
  }
  scope.postMessage(reply, tableBuffers(reply.sheets));
};
