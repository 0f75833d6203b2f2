import { useEffect, useState } from "react";
import {
  formatCount,
  LoadedView,
  LoadingMessage,
  useDocumentBytes,
  useViewerStats,
  useViewState,
  ViewerMessage,
  ViewerToolbar,
  type ViewerProps,
} from "../host";
import { SheetGrid, type SheetTable } from "../host/sheet";
import { DataReader, type DataWorkerFactory, type Opened } from "./dataReader";
import { ROW_LIMIT } from "./read";
import "./data.css";

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

type Source = { reader: DataReader; opened: Opened } | { error: string } | null;
type Rows = { rows: number; table: SheetTable } | { error: string } | null;

function useSource(bytes: ArrayBuffer, ext: string, create?: DataWorkerFactory): Source {
  const [source, setSource] = useState<Source>(null);
  useEffect(() => {
    let live = true;
    const reader = new DataReader(bytes, ext, create);
    reader.open().then(
      (opened) => live && setSource({ reader, opened }),
      (e: unknown) => live && setSource({ error: "This file could not be read. " + message(e) }),
    );
    return () => {
      live = false;
      reader.end();
    };
  }, [bytes, ext, create]);
  return source;
}

function useRows(reader: DataReader | undefined, index: number): Rows {
  const [rows, setRows] = useState<{ reader?: DataReader; index: number; rows: Rows }>({ index: -1, rows: null });
  useEffect(() => {
    if (!reader) return;
    let live = true;
    setRows({ reader, index, rows: null });
    reader.table(index).then(
      (result) => live && setRows({ reader, index, rows: result }),
      (e: unknown) =>
        live && setRows({ reader, index, rows: { error: "This table could not be read. " + message(e) } }),
    );
    return () => {
      live = false;
      reader.abandon();
    };
  }, [reader, index]);
  return rows.reader === reader && rows.index === index ? rows.rows : null;
}

function Tables({ doc, zoom, bytes, create }: ViewerProps & { bytes: ArrayBuffer; create?: DataWorkerFactory }) {
  const source = useSource(bytes, doc.ext, create);
  const [stored, setStored] = useViewState(doc, "table", 0);
  const opened = source && "opened" in source ? source : undefined;
  const tables = opened?.opened.tables ?? [];
  const index = Math.min(stored, Math.max(0, tables.length - 1));
  const rows = useRows(tables.length > 0 ? opened?.reader : undefined, index);
  const shown = rows && "table" in rows ? rows : undefined;
  useViewerStats(doc, [
    tables.length > 1 && formatCount(tables.length, "table"),
    shown && formatCount(shown.rows, "row"),
    shown && shown.rows > ROW_LIMIT && `showing the first ${ROW_LIMIT.toLocaleString(undefined)}`,
  ]);
  if (source && "error" in source) return <ViewerMessage message={source.error} />;
  if (!opened) return <LoadingMessage />;
  if (tables.length === 0) return <ViewerMessage message="This database has no tables." />;
  return (
    <div className="sheet data-view">
      {tables.length > 1 && (
        <ViewerToolbar>
          <select
            className="data-pick"
            aria-label="Table"
            value={index}
            onChange={(event) => setStored(Number(event.target.value))}
          >
            {tables.map((t, i) => (
              <option key={i} value={i}>
                {t.name}
              </option>
            ))}
          </select>
        </ViewerToolbar>
      )}
      {rows === null ? (
        <LoadingMessage />
      ) : "error" in rows ? (
        <ViewerMessage message={rows.error} />
      ) : (
        <SheetGrid key={index} table={rows.table} zoom={zoom} />
      )}
    </div>
  );
}

/** The tables of a SQLite database or the rows of a Parquet file, read-only. */
export function DataView(props: ViewerProps & { create?: DataWorkerFactory }) {
  const loaded = useDocumentBytes(props.doc);
  return <LoadedView loaded={loaded}>{(bytes) => <Tables {...props} bytes={bytes} />}</LoadedView>;
}

export default function DataViewer(props: ViewerProps) {
  return <DataView {...props} />;
}
