import { useEffect, useState } from "react";
import {
  assetUrl,
  formatCount,
  LoadingMessage,
  shownName,
  useViewerStats,
  useViewState,
  ViewerMessage,
  ViewerToolbar,
  type ViewerProps,
} from "../host";
import { SheetGrid, type SheetTable } from "../host/sheet";
import { DataReader, type DataWorkerFactory, type Opened } from "./dataReader";
import type { OpenHead } from "./protocol";
import { ROW_LIMIT } from "./read";
import "./data.css";

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

type Source = { reader: DataReader; opened?: Opened; head?: OpenHead } | { error: string } | null;
/** A table's rows; `rows`, its full count, is missing while only its first rows are read. */
type Rows = { rows?: number; table: SheetTable } | { error: string } | null;
type Doc = Pick<ViewerProps["doc"], "path" | "modified" | "ext">;

/** The file opened in a worker, again when it changes; the previous one stays shown meanwhile. */
function useSource({ path, modified, ext }: Doc, create?: DataWorkerFactory): Source {
  const [source, setSource] = useState<Source>(null);
  useEffect(() => {
    let live = true;
    const reader = new DataReader(assetUrl(path), ext, create);
    reader
      .open((head) => live && setSource({ reader, head }))
      .then(
        (opened) =>
          live &&
          setSource((was) => ({
            reader,
            opened,
            head: was && "reader" in was && was.reader === reader ? was.head : undefined,
          })),
        (e: unknown) => live && setSource({ error: "This file could not be read. " + message(e) }),
      );
    return () => {
      live = false;
      reader.end();
    };
  }, [path, modified, ext, create]);
  return source;
}

function useRows(reader: DataReader | undefined, index: number): Rows {
  const [rows, setRows] = useState<{ reader?: DataReader; index: number; rows: Rows }>({ index: -1, rows: null });
  useEffect(() => {
    if (!reader) return;
    let live = true;
    setRows({ reader, index, rows: null });
    reader
      .table(index, (table) => live && setRows({ reader, index, rows: { table } }))
      .then(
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

/** The tables of a SQLite database or the rows of a Parquet file, read-only. */
export function DataView({ doc, zoom, create }: ViewerProps & { create?: DataWorkerFactory }) {
  const source = useSource(doc, create);
  const [stored, setStored] = useViewState(doc, "table", 0);
  const known = source && "reader" in source ? source : undefined;
  const tables = known?.opened?.tables ?? known?.head?.tables ?? [];
  const index = Math.min(stored, Math.max(0, tables.length - 1));
  const read = useRows(known?.opened && tables.length > 0 ? known.reader : undefined, index);
  // Until its rows are read, the first table's first rows as read from the file's pages.
  const head = known?.head;
  const early = index === 0 && head?.tables[0]?.name === tables[0]?.name && head?.table;
  const rows: Rows = read ?? (early ? { table: early } : null);
  const shown = rows && "table" in rows ? rows : undefined;
  const count = shown?.rows;
  useViewerStats(doc, [
    tables.length > 1 && formatCount(tables.length, "table"),
    count !== undefined && formatCount(count, "row"),
    count !== undefined && count > ROW_LIMIT && `showing the first ${ROW_LIMIT.toLocaleString(undefined)}`,
  ]);
  if (source && "error" in source) return <ViewerMessage message={source.error} />;
  if (!known || (!known.opened && tables.length === 0)) return <LoadingMessage />;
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
                {shownName(t.name)}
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

export default function DataViewer(props: ViewerProps) {
  return <DataView {...props} />;
}
