// What the data worker is asked and answers.
import type { SheetTable } from "../host/sheet/table";
import type { DataTableEntry } from "./read";

/**
 * The worker reads the file at url itself, or opens bytes it is handed. For
 * a database read from url it asks the page for the bytes (the page reads a
 * whole file faster) once it has read the first pages; they come in a
 * "bytes" message.
 */
export type DataRequest =
  | { op: "open"; url: string; ext: string }
  | { op: "open"; bytes: ArrayBuffer; ext: string }
  | { op: "bytes"; bytes: ArrayBuffer }
  | { op: "bytes"; error: string }
  | { op: "table"; index: number };

/** What is known before the whole is read: the tables, and maybe the first one's first rows. */
export interface OpenHead {
  kind: string;
  tables: DataTableEntry[];
  table?: SheetTable;
}

/**
 * An opened database read from its url hands its bytes back, for a fresh
 * worker to open; the head and the ask for bytes come before.
 */
export type OpenReply =
  | { kind: string; tables: DataTableEntry[]; bytes?: ArrayBuffer }
  | { error: string }
  | { head: OpenHead }
  | { want: "bytes" };
export type TableReply = { rows: number; table: SheetTable } | { error: string } | { head: SheetTable };
