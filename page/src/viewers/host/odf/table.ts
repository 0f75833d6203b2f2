// ODF tables into HTML tables; a nested table stays inside its cell.
import { paragraphContent, type OdfTextContext } from "./text";
import { attr, childElements, isElement } from "./xml";

const rowContainers = new Set(["table-header-rows", "table-rows", "table-row-group"]);

/** The rows of a table, through header rows and row groups but not into nested tables. */
export function tableRows(table: Element): Element[] {
  const rows: Element[] = [];
  const walk = (el: Element) => {
    for (const child of childElements(el)) {
      if (isElement(child, "table", "table-row")) rows.push(child);
      else if (child.namespaceURI === table.namespaceURI && rowContainers.has(child.localName)) walk(child);
    }
  };
  walk(table);
  return rows;
}

export interface OdfTableOptions {
  tableClass?: string;
  cellClass?: string;
  /** Styles a made cell from its source cell. */
  cell?: (td: HTMLTableCellElement, source: Element) => void;
}

function span(value: string | null): number {
  const n = parseInt(value ?? "1", 10);
  return Number.isFinite(n) && n > 1 ? Math.min(n, 1000) : 1;
}

/** A table element of the table's rows and cells, spans applied, cells filled with their paragraphs. */
export function buildOdfTable(table: Element, ctx: OdfTextContext, options: OdfTableOptions = {}): HTMLTableElement {
  const doc = ctx.doc ?? document;
  const inner: OdfTextContext = {
    ...ctx,
    block: (el, c) => (isElement(el, "table", "table") ? buildOdfTable(el, c, options) : (ctx.block?.(el, c) ?? null)),
  };
  const out = doc.createElement("table");
  if (options.tableClass) out.className = options.tableClass;
  const body = doc.createElement("tbody");
  for (const row of tableRows(table)) {
    const tr = doc.createElement("tr");
    for (const cell of childElements(row, "table", "table-cell")) {
      const td = doc.createElement("td");
      if (options.cellClass) td.className = options.cellClass;
      const cols = span(attr(cell, "table", "number-columns-spanned"));
      const rows = span(attr(cell, "table", "number-rows-spanned"));
      if (cols > 1) td.colSpan = cols;
      if (rows > 1) td.rowSpan = rows;
      options.cell?.(td, cell);
      td.append(...paragraphContent(cell, inner));
      tr.append(td);
    }
    body.append(tr);
  }
  out.append(body);
  return out;
}
