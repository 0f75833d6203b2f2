// What the sheet workers are asked and answer.
import type { SheetTable } from "../host/sheet/table";

/** The sheet workers read the file at url themselves. */
export interface SheetRequest {
  url: string;
  ext: string;
}

export type SheetReply = { sheets: SheetTable[] } | { error: string };

/** The first rows of a long file may come first, then the whole. */
export type HeadedReply = SheetReply | { head: SheetTable[] };

/** A long delimited text's first part, read and shown alone. */
export const HEAD_BYTES = 256 * 1024;
