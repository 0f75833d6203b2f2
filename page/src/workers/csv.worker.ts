// Delimited text to one sheet, off the page thread.
import { tableBuffers } from "../viewers/host/sheet/table";
import { readCsv } from "../viewers/sheet/csv";
import type { SheetReply, SheetRequest } from "../viewers/sheet/request";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SheetRequest>) => void) | null;
  postMessage(reply: SheetReply, transfer: Transferable[]): void;
};

scope.onmessage = ({ data }) => {
  let reply: SheetReply;
  try {
    reply = { sheets: [readCsv(new Uint8Array(data.bytes), data.ext)] };
  } catch (e) {
    // "RangeError: Out of memory" reads as too big.
    scope.postMessage({ error: String(e) }, []);
    return;
  }
  scope.postMessage(reply, tableBuffers(reply.sheets));
};
