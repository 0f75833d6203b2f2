import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import * as XLSX from "xlsx/xlsx.mjs";
import { cellText } from "../host/sheet/table";
import { readWorkbook, type WorkbookLibrary } from "./book";
import { boundOdsRepeats, boundRepeats } from "./odsRepeats";

const library = XLSX as unknown as WorkbookLibrary;
const cell = (text: string, attrs = "") =>
  `<table:table-cell office:value-type="string"${attrs}><text:p>${text}</text:p></table:table-cell>`;
const row = (cells: string, attrs = "") => `<table:table-row${attrs}>${cells}</table:table-row>`;
const content = (...tables: string[]) =>
  '<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:spreadsheet>' +
  tables.map((rows, i) => `<table:table table:name="S${i + 1}">${rows}</table:table>`).join("") +
  "</office:spreadsheet></office:body></office:document-content>";
const ods = (xml: string) =>
  zipSync({
    mimetype: [strToU8("application/vnd.oasis.opendocument.spreadsheet"), { level: 0 }],
    "META-INF/manifest.xml": strToU8(
      '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>',
    ),
    "content.xml": strToU8(xml),
  });

describe("boundRepeats", () => {
  const limits = { rows: 10, cols: 4, cells: 12 };
  const filled = (rows: number) =>
    row(cell("a", ' table:number-columns-repeated="2"'), ` table:number-rows-repeated="${rows}"`);
  const empty = (rows: number) => row("<table:table-cell/>", ` table:number-rows-repeated="${rows}"`);
  it.each([
    ["nothing repeated", [row(cell("a") + cell("b"))], [row(cell("a") + cell("b"))]],
    ["repeats within the limits", [filled(3)], [filled(3)]],
    [
      "columns past the column limit",
      [row(cell("a") + cell("b", " table:number-columns-repeated='9000'"))],
      [row(cell("a") + cell("b", " table:number-columns-repeated='3'"))],
    ],
    ["filled rows past the cell budget, which the tables share", [filled(1000), filled(1000)], [filled(6), filled(1)]],
    ["empty rows past the row limit, each table counted alone", [empty(1048576), empty(99)], [empty(10), empty(10)]],
  ])("keeps %s to the limits", (_, given, expected) => {
    expect(boundRepeats(content(...given), limits)).toBe(content(...expected));
  });
});

describe("boundOdsRepeats", () => {
  it("reads a filled row repeated a hundred million times as its first rows", () => {
    const bomb = ods(
      content(
        row(cell("head")) +
          row(cell("x", ' table:number-columns-repeated="1024"'), ' table:number-rows-repeated="100000000"'),
      ),
    );
    const [sheet] = readWorkbook(library, boundOdsRepeats(bomb));
    expect([cellText(sheet, 0, 0), cellText(sheet, 1, 1023)]).toEqual(["head", "x"]);
    expect(sheet.cols).toBe(1024);
    expect(sheet.rows).toBe(Math.floor(250_000 / 1024) + 1);
  });

  it("hands a workbook without long repeats on as it is", () => {
    const plain = ods(content(row(cell("a")) + row(cell("b"), ' table:number-rows-repeated="2"')));
    expect(boundOdsRepeats(plain)).toBe(plain);
    const [sheet] = readWorkbook(library, plain);
    expect([sheet.rows, cellText(sheet, 2, 0)]).toEqual([3, "b"]);
  });
});
