import { useId } from "react";
import {
  formatCount,
  LoadedView,
  shownName,
  useViewerStats,
  useViewState,
  ViewerMessage,
  type ViewerProps,
} from "../host";
import { SheetGrid, type SheetTable } from "../host/sheet";
import { SHEET_LIMITS } from "./odsRepeats";
import type { WorkerFactory } from "./startSheetWorker";
import { useSheets, type Sheets as LoadedSheets } from "./useSheets";
import "./sheet.css";

export function sheetStats(table: SheetTable | undefined): string | undefined {
  if (!table) return undefined;
  if (table.rows === 0) return "Empty sheet";
  return `${formatCount(table.rows, "row")} × ${formatCount(table.cols, "column")}`;
}

function Sheets({
  sheets,
  index,
  zoom,
  onPick,
}: {
  sheets: SheetTable[];
  index: number;
  zoom: number;
  onPick: (i: number) => void;
}) {
  const group = useId();
  if (sheets.length === 0) return <ViewerMessage message="This workbook has no sheets." />;
  return (
    <div className="sheet">
      {sheets[index].rowsCut && (
        <p className="sheet-rest">Only the first {formatCount(SHEET_LIMITS.rows, "row")} of this sheet are shown.</p>
      )}
      <SheetGrid key={index} table={sheets[index]} zoom={zoom} />
      {sheets.length > 1 && (
        <nav className="sheet-tabs" aria-label="Sheets">
          <div className="segmented" role="radiogroup" aria-label="Sheets">
            {sheets.map((sheet, i) => (
              <label key={i} title={shownName(sheet.name)}>
                <input type="radio" name={group} checked={i === index} onChange={() => onPick(i)} />
                <span>{shownName(sheet.name)}</span>
              </label>
            ))}
          </div>
        </nav>
      )}
    </div>
  );
}

function Shown({ doc, zoom, sheets }: { doc: ViewerProps["doc"]; zoom: number; sheets: LoadedSheets }) {
  const [stored, setStored] = useViewState(doc, "sheet", 0);
  const list = sheets.state === "ready" ? sheets.value : [];
  const index = Math.max(0, Math.min(stored, list.length - 1));
  // The head of a long text counts nothing yet.
  const counted = sheets.state === "ready" && !sheets.head;
  useViewerStats(doc, [
    counted && list.length > 1 && formatCount(list.length, "sheet"),
    counted ? sheetStats(list[index]) : sheets.state === "ready" && "Loading",
  ]);
  return (
    <LoadedView loaded={sheets}>
      {(value) => <Sheets sheets={value} index={index} zoom={zoom} onPick={setStored} />}
    </LoadedView>
  );
}

type SheetProps = ViewerProps & { create?: WorkerFactory };

/** Spreadsheets and delimited text, one sheet at a time. */
export function SheetView({ doc, zoom, create }: SheetProps) {
  return <Shown doc={doc} zoom={zoom} sheets={useSheets(doc, create)} />;
}

export default function SheetViewer(props: ViewerProps) {
  return <SheetView {...props} />;
}
