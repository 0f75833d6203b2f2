// Delimited text to one sheet, off the page thread: the worker reads the
// file itself and parses each range as it comes.
import { tableBuffers, type SheetTable } from "../host/sheet/table";
import { streamRanges } from "../loaders/rangedBytes";
import { CsvSink } from "./csv";
import { HEAD_BYTES, type SheetRequest, type HeadedReply } from "./request";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SheetRequest>) => void) | null;
  postMessage(reply: HeadedReply, transfer: Transferable[]): void;
};

scope.onmessage = async ({ data }) => {
  const sink = new CsvSink(data.ext, (head: SheetTable) => scope.postMessage({ head: [head] }, tableBuffers([head])));
  let table: SheetTable;
  try {
    // One range at a time: the engine hands every answer through the page
    // thread in small parts, and ranges asked together hold it for long.
    await streamRanges(data.url, sink, HEAD_BYTES, undefined, 1);
    table = sink.finish();
  } catch (e) {
    // As the page shows a failed read; "RangeError: Out of memory" reads as too big.
    scope.postMessage({ error: String(e) }, []);
    return;
  }
  scope.postMessage({ sheets: [table] }, tableBuffers([table]));
};
