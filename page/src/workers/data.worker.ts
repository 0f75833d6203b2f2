// SQLite databases and Parquet files, read off the page thread. Every
// request runs under the time limit; a table is counted only when asked for.
import * as hyparquet from "hyparquet";
import { compressors } from "hyparquet-compressors";
import initSqlJs from "sql.js";
import wasmUrl from "sql.js/dist/sql-wasm-browser.wasm?url";
import { tableBuffers } from "../viewers/host/sheet/table";
import type { DataRequest, OpenReply, TableReply } from "../viewers/data/protocol";
import { readData, readTable, type DataSource, type ParquetLibrary, type SqlLibrary } from "../viewers/data/read";
import { WORKER_TIME_LIMIT } from "../viewers/host/timeLimit";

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

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

let source: DataSource | undefined;

scope.onmessage = ({ data }) => {
  if (data.op === "open") {
    const started = readData(loadSql, loadParquet, data.bytes, data.ext);
    started.then(
      (opened) => {
        source = opened;
        scope.postMessage({ kind: opened.kind, tables: opened.tables }, []);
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
  readTable(source, data.index, () => Date.now() > deadline).then(
    (result) => scope.postMessage(result, tableBuffers([result.table])),
    (e: unknown) => scope.postMessage({ error: message(e) }, []),
  );
};
