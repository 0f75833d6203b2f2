// What the data worker is asked and answers.
import type { SheetTable } from "../host/sheet/table";
import type { DataTableEntry } from "./read";

export type DataRequest = { op: "open"; bytes: ArrayBuffer; ext: string } | { op: "table"; index: number };

export type OpenReply = { kind: string; tables: DataTableEntry[] } | { error: string };
export type TableReply = { rows: number; table: SheetTable } | { error: string };
