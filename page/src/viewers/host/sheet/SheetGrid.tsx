import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { columnOffsets, gridLayout, type Viewport } from "./layout";
import { measureColumns } from "./measure";
import { makePager, placeAt, scrollPager, type Pager } from "./pager";
import { cellKind, cellText, columnName, type SheetTable } from "./table";
import { tableText } from "./copy";
import { useSelectAll } from "../useSelectAll";
import "./sheet.css";

interface Place extends Viewport {
  /** Virtual minus real scroll place, per axis. */
  oy: number;
  ox: number;
}

interface RowProps {
  table: SheetTable;
  /** Table row. */
  r: number;
  top: number;
  from: number;
  to: number;
  offsets: readonly number[];
  ox: number;
  w: number;
  className: string;
}

const Row = memo(function Row({ table, r, top, from, to, offsets, ox, w, className }: RowProps) {
  const cells = [];
  for (let c = from; c < to; c++) {
    const text = r < table.rows && c < table.cols ? cellText(table, r, c) : "";
    const kind = text === "" ? 0 : cellKind(table, r, c);
    const style: CSSProperties = { left: w + offsets[c] - ox, width: offsets[c + 1] - offsets[c] };
    cells.push(
      <div
        key={c}
        className={kind === 1 ? "sheet-cell num" : kind === 2 ? "sheet-cell center" : "sheet-cell"}
        style={style}
        title={text || undefined}
      >
        {text}
      </div>,
    );
  }
  return (
    <div className={className} style={top < 0 ? undefined : { top }}>
      <div className="sheet-rowhead" style={{ width: w }}>
        {r + 1}
      </div>
      {cells}
    </div>
  );
});

function sameView(a: Place, b: Place): boolean {
  return (
    a.top === b.top &&
    a.left === b.left &&
    a.width === b.width &&
    a.height === b.height &&
    a.oy === b.oy &&
    a.ox === b.ox
  );
}

interface Axis {
  page: number;
  previous: number;
  /** The value the grid wrote itself; its scroll event is an echo. */
  echo: number | null;
}

/** One table in a virtual grid that fills its container and scrolls both ways. */
export function SheetGrid({ table, zoom }: { table: SheetTable; zoom: number }) {
  const box = useRef<HTMLDivElement>(null);
  // Ctrl+A selects every cell, as in a sheet program; Ctrl+C copies them.
  const allSelected = useSelectAll(() => tableText(table), true);
  const [widths, setWidths] = useState(() => measureColumns(table));
  const [measured, setMeasured] = useState(table);
  if (measured !== table) {
    setMeasured(table);
    setWidths(measureColumns(table));
  }
  // A web font still loading is measured with its fallback: measure again once it is in.
  useEffect(() => {
    const fonts = typeof document !== "undefined" ? document.fonts : undefined;
    if (!fonts || fonts.status === "loaded") return;
    let live = true;
    void fonts.ready.then(() => live && setWidths(measureColumns(table)));
    return () => {
      live = false;
    };
  }, [table]);

  const [view, setView] = useState<Place>({ top: 0, left: 0, width: 0, height: 0, oy: 0, ox: 0 });
  const fill = view.width - Math.round((Math.max(String(table.rows).length, 2) * 7.5 + 20) * zoom);
  const offsets = useMemo(() => columnOffsets(widths, zoom, fill), [widths, zoom, fill]);
  const layout = gridLayout(table, widths, zoom, view, () => offsets);
  const pagerY = useMemo(() => makePager(layout.height, view.height), [layout.height, view.height]);
  const pagerX = useMemo(() => makePager(layout.width, view.width), [layout.width, view.width]);

  const axes = useRef({
    y: { page: 0, previous: 0, echo: null } as Axis,
    x: { page: 0, previous: 0, echo: null } as Axis,
  });
  const pagers = useRef<{ y: Pager; x: Pager }>({ y: pagerY, x: pagerX });
  pagers.current = { y: pagerY, x: pagerX };

  const update = () => {
    const el = box.current;
    if (!el) return;
    const axis = (a: Axis, p: Pager, position: number, write: (v: number) => void) => {
      if (a.page >= p.pages) a.page = p.pages - 1;
      if (a.echo !== null && position === a.echo) {
        a.echo = null;
        a.previous = position;
        const offset = Math.round(a.page * p.jump);
        return { offset, virtual: position + offset };
      }
      const place = scrollPager(p, a.page, position, a.previous);
      a.page = place.page;
      a.previous = position;
      if (place.write !== null && place.write !== position) {
        a.echo = place.write;
        a.previous = place.write;
        write(place.write);
      }
      return place;
    };
    const y = axis(axes.current.y, pagers.current.y, el.scrollTop, (v) => (el.scrollTop = v));
    const x = axis(axes.current.x, pagers.current.x, el.scrollLeft, (v) => (el.scrollLeft = v));
    const next: Place = {
      top: y.virtual,
      left: x.virtual,
      width: el.clientWidth,
      height: el.clientHeight,
      oy: y.offset,
      ox: x.offset,
    };
    setView((old) => (sameView(old, next) ? old : next));
  };
  const updateRef = useRef(update);
  updateRef.current = update;

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    updateRef.current();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => updateRef.current());
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // A zoom keeps the first visible row.
  const rowH = layout.rowH;
  const lastRowH = useRef(rowH);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el || lastRowH.current === rowH) return;
    const row = Math.floor(view.top / lastRowH.current);
    lastRowH.current = rowH;
    const place = placeAt(pagerY, row * rowH);
    axes.current.y = { page: place.page, previous: place.write ?? 0, echo: place.write };
    el.scrollTop = place.write ?? 0;
    updateRef.current();
    // Only a zoom moves the place.
  }, [rowH]);

  const { headH, w, h, k, rowFrom, rowTo, colFrom, colTo } = layout;
  const canvasW = pagerX.canvas;
  const rows = [];
  for (let t = rowFrom; t < rowTo; t++) {
    rows.push(
      <Row
        key={t % k}
        table={table}
        r={t + h}
        top={headH + t * rowH - view.oy}
        from={colFrom}
        to={colTo}
        offsets={layout.offsets}
        ox={view.ox}
        w={w}
        className="sheet-row"
      />,
    );
  }
  const letters = [];
  for (let c = colFrom; c < colTo; c++)
    letters.push(
      <div
        key={c}
        className="sheet-colhead"
        style={{ left: w + layout.offsets[c] - view.ox, width: layout.offsets[c + 1] - layout.offsets[c] }}
      >
        {columnName(c)}
      </div>,
    );

  return (
    <div
      ref={box}
      className={allSelected ? "sheet-scroll sheet-all-selected" : "sheet-scroll"}
      style={{ fontSize: `${13 * zoom}px`, "--sheet-row": `${rowH}px` } as CSSProperties}
      onScroll={() => updateRef.current()}
    >
      <div className="sheet-canvas" style={{ width: canvasW, height: pagerY.canvas }}>
        <div className="sheet-head" style={{ width: canvasW, height: headH }}>
          <div className="sheet-letters">
            <div className="sheet-corner" style={{ width: w }} />
            {letters}
          </div>
          {h === 1 && (
            <Row
              table={table}
              r={0}
              top={-1}
              from={colFrom}
              to={colTo}
              offsets={layout.offsets}
              ox={view.ox}
              w={w}
              className="sheet-row sheet-header-row"
            />
          )}
        </div>
        {rows}
      </div>
    </div>
  );
}
