import { describe, expect, it } from "vitest";
import { renderRtf } from "./render";
import { markTables } from "./tables";

const enc = new TextEncoder();
const cellDef = (right: number, extra = "") =>
  `\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrl\\brdrs\\brdrw10\\brdrcf1\\clbrdrb\\brdrdb\\brdrw10\\brdrcf2\\clbrdrr\\brdrs\\brdrw10\\brdrcf1\\clpadfl3\\clpadl57${extra}\\cellx${right}`;
const row = (defs: string, cells: string[]) =>
  `\\trowd\\trql${defs}${cells.map((c) => `\\pard\\plain\\intbl{\\loch ${c}}\\cell`).join("")}\\row\\pard`;

// The shape LibreOffice writes: row definition, then cells, each ended by \cell.
const cv = [
  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}",
  "\\pard\\plain Before the table.\\par ",
  row(cellDef(2000) + cellDef(9000), ["Name", "Joe Bloggs"]),
  row(cellDef(2000) + cellDef(9000), ["Address", "42 Main Street}\\par\\pard\\intbl{Springfield"]),
  row(cellDef(9000), ["Spanning both"]),
  row(cellDef(2000, "\\clvmgf") + cellDef(9000), ["Skills", "Writing"]),
  row(cellDef(2000, "\\clvmrg") + cellDef(9000), ["", "Testing"]),
  row(cellDef(2000, "\\clmgf") + cellDef(9000, "\\clmrg"), ["Merged", ""]),
  "\\pard\\plain After \\\\cell the table.\\par }",
].join("\n");

async function shown(rtf: string) {
  const [desk] = await renderRtf(enc.encode(rtf).buffer as ArrayBuffer);
  return (desk as HTMLElement).querySelector("section")!;
}

describe("Rich Text tables", () => {
  it("reads row definitions and the colour table", () => {
    const marked = markTables(cv);
    expect(marked.rows).toHaveLength(6);
    expect(marked.rows[0].cells.map((c) => c.right)).toEqual([2000, 9000]);
    expect(marked.rows[3].cells[0].vMergeFirst).toBe(true);
    expect(marked.rows[0].cells[0].borders.bottom).toEqual({ style: "double", width: 10, colour: 2 });
    expect(marked.colours).toEqual([undefined, "rgb(0, 0, 0)", "rgb(255, 0, 0)"]);
    expect(marked.text).toContain("\\\\cell the table");
  });

  it("draws cells side by side with their widths, spans, merges and borders", async () => {
    const page = await shown(cv);
    const tables = page.querySelectorAll("table");
    expect(tables).toHaveLength(1);
    const table = tables[0];
    const blocks = [...page.children].filter((c) => c.textContent);
    expect(blocks.map((c) => c.localName)).toEqual(["div", "table", "div"]);
    expect(blocks[0].textContent).toBe("Before the table.");
    expect(blocks[2].textContent).toBe("After \\cell the table.");
    expect([...table.querySelectorAll("col")].map((c) => c.style.width)).toEqual(["100pt", "350pt"]);
    const rows = [...table.querySelectorAll("tr")].map((tr) =>
      [...tr.querySelectorAll("td")].map((td) => [td.textContent, td.colSpan, td.rowSpan]),
    );
    expect(rows).toEqual([
      [
        ["Name", 1, 1],
        ["Joe Bloggs", 1, 1],
      ],
      [
        ["Address", 1, 1],
        ["42 Main StreetSpringfield", 1, 1],
      ],
      [["Spanning both", 2, 1]],
      [
        ["Skills", 1, 2],
        ["Writing", 1, 1],
      ],
      [["Testing", 1, 1]],
      [["Merged", 2, 1]],
    ]);
    expect(table.querySelectorAll("tr")[1].querySelectorAll("td")[1].children).toHaveLength(2);
    const td = table.querySelector("td")!;
    expect(td.style.borderTop).toBe("0.5pt solid rgb(0, 0, 0)");
    expect(td.style.borderBottom).toBe("0.5pt double rgb(255, 0, 0)");
    expect(td.style.paddingLeft).toBe("2.85pt");
  });

  // A table in a cell as LibreOffice writes it: the nested paragraphs carry \\itap2,
  // their cells end in \\nestcell, each nested row's definition comes after its
  // cells in \\nesttableprops, then the same row again for readers without nesting.
  const nestedRow = (cells: string[]) =>
    cells.map((c) => `\\pard\\plain\\intbl\\itap2{\\loch ${c}}\\nestcell`).join("") +
    `{\\*\\nesttableprops\\trowd\\trql${cellDef(796)}${cellDef(1622)}\\nestrow}{\\nonesttables ${cells.join(" ")}\\par}`;
  const nested = [
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}",
    "\\pard\\plain Before the table.\\par ",
    `\\trowd\\trql${cellDef(6625)}${cellDef(10205)}\\pard\\plain\\intbl{\\loch Outer A}\\par `,
    nestedRow(["Inner 1", "Inner 2"]),
    nestedRow(["Inner 3", "Inner 4"]),
    "\\pard\\plain\\intbl\\cell\\pard\\plain\\intbl{\\loch Outer B}\\cell\\row\\pard",
    row(cellDef(6625) + cellDef(10205), ["Outer C", "Outer D"]),
    "\\pard\\plain After the table.\\par }",
  ].join("\n");

  it("draws a table nested in a cell inside that cell, with its own rows and widths", async () => {
    const marked = markTables(nested);
    expect(marked.rows.map((r) => r.cells.map((c) => c.right))).toEqual([
      [796, 1622],
      [796, 1622],
      [6625, 10205],
      [6625, 10205],
    ]);
    const page = await shown(nested);
    const blocks = [...page.children].filter((c) => c.textContent);
    expect(blocks.map((c) => c.localName)).toEqual(["div", "table", "div"]);
    const outer = blocks[1] as HTMLTableElement;
    const cells = (table: HTMLTableElement) =>
      [...table.tBodies[0].rows].map((tr) => [...tr.cells].map((td) => td.textContent));
    expect(cells(outer)).toEqual([
      ["Outer AInner 1Inner 2Inner 3Inner 4", "Outer B"],
      ["Outer C", "Outer D"],
    ]);
    const inner = outer.rows[0].cells[0].querySelector("table")!;
    expect(cells(inner)).toEqual([
      ["Inner 1", "Inner 2"],
      ["Inner 3", "Inner 4"],
    ]);
    expect([...inner.querySelectorAll("col")].map((c) => c.style.width)).toEqual(["39.8pt", "41.3pt"]);
    expect(outer.rows[0].cells[0].firstElementChild!.textContent).toBe("Outer A");

    // Cut inside the nested table: both tables are closed.
    const long = nested.replace("Inner 1}", "Inner 1}\\par{\\loch more}");
    const [desk] = await renderRtf(enc.encode(long).buffer as ArrayBuffer, 3);
    const cut = (desk as HTMLElement).querySelector("section")!;
    expect(cut.querySelector("table table td")?.textContent).toBe("Inner 1");
    expect(cut.textContent).not.toContain("Inner 2");
    expect(cut.lastElementChild!.textContent).toBe("Only the first 3 paragraphs of this document are shown.");
  });

  it("leaves a file without tables as the library draws it", async () => {
    const page = await shown(
      "{\\rtf1\\ansi{\\stylesheet{\\s1\\intbl\\cellx100 Table Contents;}}{\\*\\x\\trowd\\cell\\row}One\\par Two\\par }",
    );
    expect([...page.children].map((c) => c.textContent).filter(Boolean)).toEqual(["One", "Two"]);
    expect(page.querySelector("table")).toBeNull();
  });

  it("builds a long file up to the paragraph limit, closing an open row", async () => {
    const rtf = `{\\rtf1\\ansi ${"Line\\par ".repeat(6)}${row(cellDef(2000), ["cell"]).replace("}\\cell", "}\\par x\\par\\cell")}${"More\\par ".repeat(5)}}`;
    const [desk] = await renderRtf(enc.encode(rtf).buffer as ArrayBuffer, 7);
    const page = (desk as HTMLElement).querySelector("section")!;
    expect(page.querySelector("table td")?.textContent).toBe("cell");
    expect(page.textContent).not.toContain("More");
    expect(page.lastElementChild!.textContent).toBe("Only the first 7 paragraphs of this document are shown.");
  });
});
