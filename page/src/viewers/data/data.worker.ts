// SQLite databases and Parquet files, read off the page thread. Every
// request runs under the time limit; a table is counted only when asked for.
import * as hyparquet from "hyparquet";
import { compressors } from "hyparquet-compressors";
import initSqlJs from "sql.js";
import wasmUrl from "sql.js/dist/sql-wasm-browser.wasm?url";
import { tableBuffers, type SheetTable } from "../host/sheet/table";
import type { DataRequest, OpenReply, TableReply } from "./protocol";
import {
  dataKind,
  notDataText,
  openParquet,
  openSqlite,
  readData,
  readTable,
  rowsTable,
  type AsyncBytes,
  type DataSource,
  type ParquetLibrary,
  type SqlLibrary,
} from "./read";
import { readSqliteHead } from "./sqliteHead";
import { bytesSource, rangedBytes, rangeSource, type RangeSource } from "../loaders/rangedBytes";
import { WORKER_TIME_LIMIT } from "../host/timeLimit";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<DataRequest>) => void) | null;
  postMessage(reply: OpenReply | TableReply, transfer: Transferable[]): void;
};

// Static imports: a chunk that imported helpers back from this entry would
// run it a second time in the engine, with a second message handler.
async function loadSql(): Promise<SqlLibrary> {
  return (await initSqlJs({ locateFile: () => wasmUrl })) as unknown as SqlLibrary;
}

async function loadParquet(): Promise<ParquetLibrary> {
  return { ...(hyparquet as unknown as ParquetLibrary), compressors };
}

/** A database's first rows read from its pages: a few screens, in a few reads. */
const EARLY_ROWS = 200;

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** A source's reads as the Parquet reader takes them: buffers of their own. */
const sliced = (file: RangeSource): AsyncBytes => ({
  byteLength: file.size,
  slice: async (start, end = file.size) => {
    const bytes = await file.read(start, end);
    const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
    return (whole ? bytes : bytes.slice()).buffer as ArrayBuffer;
  },
});

let handBytes: ((answer: { bytes: ArrayBuffer } | { error: string }) => void) | null = null;

/** The database's bytes, asked of the page. */
function askBytes(): Promise<ArrayBuffer> {
  const bytes = new Promise<ArrayBuffer>((resolve, reject) => {
    handBytes = (answer) => ("bytes" in answer ? resolve(answer.bytes) : reject(new Error(answer.error)));
  });
  scope.postMessage({ want: "bytes" }, []);
  return bytes;
}

/**
 * Opens the file at url: a Parquet file by its ranges; a database by its
 * bytes, its tables and first rows posted before when its first pages tell
 * them surely.
 */
async function openUrl(url: string, ext: string): Promise<{ source: DataSource; bytes?: ArrayBuffer }> {
  // Pages read one after another: a little ahead of each is kept.
  const file = (await rangeSource(url, { ahead: 64 * 1024 })) ?? bytesSource(new Uint8Array(await rangedBytes(url)));
  const kind = dataKind(await file.read(0, 16));
  if (kind === "parquet") return { source: await openParquet(loadParquet, sliced(file)) };
  if (kind !== "sqlite") throw new Error(notDataText(ext));
  // Read before the whole, whose ranges would queue ahead of these reads.
  const early = await readSqliteHead((at, length) => file.read(at, at + length), file.size, EARLY_ROWS);
  if (early) {
    const first = early.first && rowsTable(early.tables[0].name, early.first.columns, early.first.rows);
    scope.postMessage(
      { head: { kind: "SQLite database", tables: early.tables, table: first } },
      first ? tableBuffers([first]) : [],
    );
  }
  const bytes = await askBytes();
  // The library keeps a copy of its own: the bytes go back to the page.
  return { source: await openSqlite(loadSql, bytes), bytes };
}

let source: DataSource | undefined;

scope.onmessage = ({ data }) => {
  if (data.op === "bytes") {
    handBytes?.(data);
    handBytes = null;
    return;
  }
  if (data.op === "open") {
    const started =
      "url" in data
        ? openUrl(data.url, data.ext)
        : readData(loadSql, loadParquet, data.bytes, data.ext).then((s) => ({ source: s, bytes: undefined }));
    started.then(
      (opened) => {
        source = opened.source;
        const { kind, tables } = opened.source;
        scope.postMessage(
          opened.bytes ? { kind, tables, bytes: opened.bytes } : { kind, tables },
          opened.bytes ? [opened.bytes] : [],
        );
      },
      (e: unknown) => scope.postMessage({ error: message(e) }, []),
    );
    return;
  }
  const deadline = Date.now() + WORKER_TIME_LIMIT;
  if (!source) {
    scope.postMessage({ error: "The file is not open." }, []);
    return;
  }
  const onHead = (head: SheetTable) => scope.postMessage({ head }, tableBuffers([head]));
  readTable(source, data.index, () => Date.now() > deadline, onHead).then(
    (result) => scope.postMessage(result, tableBuffers([result.table])),
    (e: unknown) => scope.postMessage({ error: message(e) }, []),
  );
};
