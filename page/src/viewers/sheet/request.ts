// What the sheet workers are asked and answer.
import type { SheetTable } from "../host/sheet/table";

export interface SheetRequest {
  bytes: ArrayBuffer;
  ext: string;
}

export type SheetReply = { sheets: SheetTable[] } | { error: string };
