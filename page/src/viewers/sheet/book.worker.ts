// Workbooks to sheets, off the page thread; the library lives only here.
// The worker reads the file itself; a big workbook's first rows come first,
// from a few ranges of it (see bookHead), while the whole is read.
import { tableBuffers, type SheetTable } from "../host/sheet/table";
import { rangedBytes, rangeSource } from "../loaders/rangedBytes";
import { readWorkbook, type WorkbookLibrary } from "./book";
import { workbookHead } from "./bookHead";
import { boundOdsRepeats } from "./odsRepeats";
import type { HeadedReply, SheetRequest } from "./request";

// The library loads while the first ranges are read. Its code pages, long
// to set up, serve older formats and texts, not zipped XML.
const loaded = import("xlsx/xlsx.mjs");
const library = loaded.then((XLSX) => XLSX as unknown as WorkbookLibrary);
const codePages = () =>
  Promise.all([loaded, import("xlsx/dist/cpexcel.full.mjs")]).then(([XLSX, pages]) => XLSX.set_cptable(pages));
/** Whether the bytes begin as a zip's. */
const zipped = (bytes: ArrayBuffer) => {
  const b = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
  return b.length === 4 && b[0] === 0x50 && b[1] === 0x4b && b[2] === 3 && b[3] === 4;
};

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SheetRequest>) => void) | null;
  postMessage(reply: HeadedReply, transfer: Transferable[]): void;
};

/** The workbook's first rows rebuilt as a small zip (see bookHead), or null. */
async function headPart(url: string): Promise<Uint8Array | null> {
  try {
    const source = await rangeSource(url, { tail: true });
    return source && (await workbookHead(source));
  } catch {
    // No head: the whole read says what is wrong.
    return null;
  }
}

async function headSheets(part: Uint8Array): Promise<SheetTable[] | null> {
  try {
    return readWorkbook(await library, part);
  } catch {
    return null;
  }
}

scope.onmessage = async ({ data }) => {
  // The head's few ranges come first: asked beside the whole's, they wait long.
  const part = data.ext === "xlsx" || data.ext === "xlsm" ? await headPart(data.url) : null;
  const whole = rangedBytes(data.url);
  // Its failure is taken after the head.
  whole.catch(() => undefined);
  const head = part && (await headSheets(part));
  if (head && head.length > 0) scope.postMessage({ head }, tableBuffers(head));
  let bytes: ArrayBuffer;
  try {
    bytes = await whole;
  } catch (e) {
    // As the page shows a failed read.
    scope.postMessage({ error: String(e) }, []);
    return;
  }
  let reply: HeadedReply;
  try {
    if (!zipped(bytes)) await codePages();
    const read = data.ext === "ods" && zipped(bytes) ? boundOdsRepeats(new Uint8Array(bytes)) : bytes;
    reply = { sheets: readWorkbook(await library, read) };
  } catch (e) {
    scope.postMessage({ error: e instanceof Error ? e.message : String(e) }, []);
    return;
  }
  scope.postMessage(reply, tableBuffers(reply.sheets));
};
