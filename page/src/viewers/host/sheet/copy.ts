import { cellText, type SheetTable } from "./table";

/** A cell as a sheet program puts it on the clipboard: quoted when it holds a tab, a line break or a quote. */
function copiedCell(text: string): string {
  return /[\t\n\r"]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/** The whole table as tab-separated lines, as copying every cell gives it. */
export function tableText(table: SheetTable): string {
  const lines: string[] = [];
  for (let r = 0; r < table.rows; r++) {
    const cells: string[] = [];
    const count = table.rowStart[r + 1] - table.rowStart[r];
    for (let c = 0; c < count; c++) cells.push(copiedCell(cellText(table, r, c)));
    lines.push(cells.join("\t"));
  }
  return lines.length ? lines.join("\n") + "\n" : "";
}
