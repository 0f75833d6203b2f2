// OpenDocument sheets say "this row 1,000,000 times" in one attribute, and the
// workbook library writes out every copy. Repeats are cut here first, to what
// the viewer shows: rows up to its row limit, columns up to its column limit,
// and copies of filled cells within one budget.
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import { decodeStoredName, MAX_UNPACKED_BYTES, UNPACKS_TOO_LARGE, zipDirectory } from "../host/unpack";

export const SHEET_LIMITS = { rows: 500_000, cols: 16_384, cells: 250_000 };

const ROW = /<table:table-row\b[^>]*?(?:\/>|>[\s\S]*?<\/table:table-row\s*>)/g;
const CELL = /<table:(?:covered-)?table-cell\b[^>]*?(\/?)>/g;
const ROWS_REPEATED = "table:number-rows-repeated";
const COLS_REPEATED = "table:number-columns-repeated";

const attribute = (name: string) => new RegExp(`\\b${name}\\s*=\\s*(["'])\\s*(\\d+)\\s*\\1`);
const repeatOf = (tag: string, name: string) => {
  const m = attribute(name).exec(tag);
  return m ? Math.max(Number(m[2]), 1) : 1;
};
const setRepeat = (tag: string, name: string, n: number) =>
  tag.replace(attribute(name), (_, q: string) => `${name}=${q}${n}${q}`);

/** The content XML with every repeat cut to the limits; the same string when none passes them. */
export function boundRepeats(xml: string, limits = SHEET_LIMITS): string {
  if (!xml.includes("-repeated")) return xml;
  let budget = limits.cells;
  return xml
    .split(/(?=<table:table\s)/)
    .map((table) => {
      let row = 0;
      return table.replace(ROW, (element) => {
        let col = 0;
        let filled = 0;
        const cells = element.replace(CELL, (tag, closed: string) => {
          const wanted = repeatOf(tag, COLS_REPEATED);
          const n = Math.min(wanted, Math.max(limits.cols - col, 1));
          col += n;
          // A cell with content is copied into every repeated row.
          if (!closed) filled += n;
          return n === wanted ? tag : setRepeat(tag, COLS_REPEATED, n);
        });
        const open = cells.slice(0, cells.indexOf(">") + 1);
        const wanted = repeatOf(open, ROWS_REPEATED);
        let n = Math.min(wanted, Math.max(limits.rows - row, 1));
        if (filled > 0) n = Math.min(n, Math.max(Math.floor(budget / filled), 1));
        budget = Math.max(budget - n * filled, 0);
        row += n;
        return n === wanted ? cells : setRepeat(open, ROWS_REPEATED, n) + cells.slice(open.length);
      });
    })
    .join("");
}

/** An OpenDocument spreadsheet zip with its repeats cut; the same bytes when none passes the limits. */
export function boundOdsRepeats(bytes: Uint8Array, limits = SHEET_LIMITS): Uint8Array {
  const members = zipDirectory(bytes);
  const content = members.find((m) => m.name === "content.xml");
  if (!content) return bytes;
  if (members.reduce((n, m) => n + m.originalSize, 0) > MAX_UNPACKED_BYTES) throw new Error(UNPACKS_TOO_LARGE);
  const files = unzipSync(bytes, { filenameDecoder: decodeStoredName });
  const xml = strFromU8(files["content.xml"]);
  const bounded = boundRepeats(xml, limits);
  if (bounded === xml) return bytes;
  files["content.xml"] = strToU8(bounded);
  // The library checks only the members it reads; stored, nothing is packed again.
  return zipSync(files, { level: 0 });
}
