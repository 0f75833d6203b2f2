import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import * as XLSX from "xlsx/xlsx.mjs";
import * as cpexcel from "xlsx/dist/cpexcel.full.mjs";
import { fixture, sheetFixtures } from "../../testing/sheetFixtures";
import { cellKind, cellText, type SheetTable } from "../host/sheet/table";
import { READ_OPTIONS, readWorkbook, workbookSheets, type WorkbookLibrary } from "./book";
import { bytesSource, rangeSource } from "../loaders/rangedBytes";
import { workbookHead } from "./bookHead";
import { readCsv } from "./csv";

XLSX.set_cptable(cpexcel);
afterEach(() => vi.unstubAllGlobals());
const library = XLSX as unknown as WorkbookLibrary;

const cells = (t: SheetTable) =>
  Array.from({ length: t.rows }, (_, r) =>
    Array.from({ length: t.rowStart[r + 1] - t.rowStart[r] }, (_, c) => cellText(t, r, c)),
  );
const kinds = (t: SheetTable) => Array.from(t.kind);

describe("workbookSheets on workbook objects", () => {
  // Holes are missing rows and cells: an array with holes, as the library makes it.
  const holey: unknown[] = [];
  holey[0] = [{ t: "s", v: "a", w: "a" }, , { t: "n", v: 2, w: "2" }];
  holey[2] = [null, { t: "b", v: true }];
  const sheet = (rows: unknown) => ({ SheetNames: ["S"], Sheets: { S: rows } });

  it.each([
    ["rows as the sheet", sheet(holey)],
    ["rows under !data", sheet({ "!data": holey, "!ref": "A1:C3" })],
  ])("reads %s, holes included", (_, book) => {
    const [t] = workbookSheets(book as never);
    expect(cells(t)).toEqual([["a", "", "2"], [], ["", "TRUE"]]);
    expect(kinds(t)).toEqual([0, 0, 1, 0, 2]);
    expect(t.header).toBe(false);
  });

  it.each([
    ["one hidden of three", [{ Hidden: 0 }, { Hidden: 1 }, { Hidden: 0 }], ["A", "C"]],
    ["all hidden", [{ Hidden: 1 }, { Hidden: 2 }, { Hidden: 1 }], ["A", "B", "C"]],
    ["no workbook properties", undefined, ["A", "B", "C"]],
  ])("shows sheets: %s", (_, props, names) => {
    const book = {
      SheetNames: ["A", "B", "C"],
      Sheets: { A: [], B: [], C: [] },
      ...(props && { Workbook: { Sheets: props } }),
    };
    expect(workbookSheets(book).map((t) => t.name)).toEqual(names);
  });

  it("writes raw values without formatted text, by kind", () => {
    const date = new Date(2024, 4, 1, 10, 20, 30);
    const [t] = workbookSheets(
      sheet([
        [
          { t: "b", v: true },
          { t: "b", v: false },
          { t: "d", v: date },
          { t: "n", v: 3.5 },
          { t: "e", v: 42, w: "#N/A" },
          { t: "s", v: "s" },
          { t: "z" },
        ],
      ]) as never,
    );
    expect(cells(t)).toEqual([["TRUE", "FALSE", date.toLocaleString(), "3.5", "#N/A", "s"]]);
    expect(kinds(t)).toEqual([2, 2, 1, 1, 2, 0]);
  });
});

describe("a sheet cut at the library's row bound", () => {
  const five = (bookType: "xlsx" | "ods", dimensionRows = 5) => {
    const wb = XLSX.utils.book_new();
    const ws = XLSX.utils.aoa_to_sheet([["a"], ["b"], ["c"], ["d"], ["e"]]);
    ws["!ref"] = `A1:A${dimensionRows}`;
    XLSX.utils.book_append_sheet(wb, ws, "S");
    return new Uint8Array(XLSX.write(wb, { type: "array", bookType }) as ArrayBuffer);
  };
  const read = (bytes: Uint8Array, rows: number) =>
    workbookSheets(library.read(bytes, { ...READ_OPTIONS, sheetRows: rows }) as never, rows)[0];

  it.each([
    ["xlsx cut", five("xlsx"), 3, true],
    ["xlsx whole", five("xlsx"), 5, false],
    ["ods cut", five("ods"), 3, true],
    // A range that claims rows past the last filled one cuts nothing that was there.
    ["xlsx whose range claims more rows", five("xlsx", 9), 7, false],
  ])("%s", (_, bytes, rows, cut) => {
    const t = read(bytes, rows);
    expect(t.rows).toBe(Math.min(rows, 5));
    expect(!!t.rowsCut).toBe(cut);
  });
});

describe("readWorkbook on files", () => {
  beforeAll(() => void sheetFixtures(), 240000);

  it("shows the same cells as the CSV made from the same data", () => {
    const csv = cells(readCsv(fixture("same.csv"), "csv"));
    for (const name of ["same.xlsx", "same.ods"]) {
      const [t] = readWorkbook(library, fixture(name));
      expect(cells(t), name).toEqual(csv);
      expect(cellKind(t, 1, 1), name).toBe(1);
    }
  });

  it.each([
    ["hidden.xlsx", ["One", "Three"]],
    ["hidden.xls", ["One", "Three"]],
    // The library reads no sheet properties from ods files: the hidden sheet shows.
    ["hidden.ods", ["One", "Two", "Three"]],
    ["allhidden.xlsx", ["First", "Second", "Third"]],
  ])("%s shows %j", (name, names) => {
    const sheets = readWorkbook(library, fixture(name));
    expect(sheets.map((t) => t.name)).toEqual(names);
    const last = sheets[sheets.length - 1];
    if (name.startsWith("hidden")) expect(cells(last)).toEqual([["c1", "TRUE"], [], ["c3", "", "x"]]);
  });

  it("fails on a damaged zip with the library's reason", () => {
    expect(() => readWorkbook(library, fixture("truncated.xlsx"))).toThrow(/^Could not read this workbook. \S/);
  });
});

/** Bytes in memory as a file read in ranges. */
describe("workbookHead", () => {
  // Two sheets, the first long; strings shared or inline.
  const book = (sst: boolean) => {
    const wb = XLSX.utils.book_new();
    const rows = Array.from({ length: 3000 }, (_, i) => [i, `name ${i}`, i * 1.5, i % 2 === 0]);
    XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([["n", "name", "x", "ok"], ...rows]), "Long");
    XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([["short"]]), "Short");
    return new Uint8Array(XLSX.write(wb, { type: "array", bookType: "xlsx", bookSST: sst }) as ArrayBuffer);
  };

  it.each([
    ["shared", true],
    ["inline", false],
  ])("shows the first rows of each sheet with %s strings as the whole does", async (_, sst) => {
    const bytes = book(sst);
    const whole = readWorkbook(library, bytes);
    const head = readWorkbook(library, (await workbookHead(bytesSource(bytes), 16384))!);
    expect(head.map((t) => t.name)).toEqual(["Long", "Short"]);
    expect(head[0].rows).toBeGreaterThan(50);
    expect(head[0].rows).toBeLessThan(whole[0].rows);
    expect(cells(head[0])).toEqual(cells(whole[0]).slice(0, head[0].rows));
    expect(kinds(head[0])).toEqual(kinds(whole[0]).slice(0, head[0].kind.length));
    // Strings past the cut of the shared ones read empty until the whole is in.
    expect(cells(head[1])).toEqual(sst ? [] : [["short"]]);
  });

  it.each([
    ["a workbook without a big part", () => book(true), 1 << 20],
    ["an ods file", () => fixture("same.ods"), 16],
    ["a damaged zip", () => fixture("truncated.xlsx"), 16],
    ["no zip at all", () => new Uint8Array(100), 16],
  ])("is null for %s", async (_, bytes, limit) => {
    expect(await workbookHead(bytesSource(bytes()), limit)).toBeNull();
  });

  it("is made from a few ranges of the file as from its whole bytes", async () => {
    const bytes = book(true);
    const asked: number[] = [];
    vi.stubGlobal("fetch", async (_url: string, init: { headers: { Range: string } }) => {
      const [, a, b] = /^bytes=(\d*)-(\d+)$/.exec(init.headers.Range)!;
      const first = a ? Number(a) : Math.max(0, bytes.length - Number(b));
      const last = a ? Math.min(Number(b), bytes.length - 1) : bytes.length - 1;
      asked.push(last + 1 - first);
      return new Response(bytes.slice(first, last + 1), {
        status: 206,
        headers: { "content-range": `bytes ${first}-${last}/${bytes.length}` },
      });
    });
    const source = (await rangeSource("asset://localhost/book.xlsx", { ahead: 4096, tail: true }))!;
    const head = await workbookHead(bytesSource(bytes), 16384);
    expect(head).not.toBeNull();
    expect(await workbookHead(source, 16384)).toEqual(head);
    // The directory, the small parts and the first packed bytes of the big ones.
    expect(asked.reduce((a, b) => a + b)).toBeLessThan(bytes.length / 2);
  });
});
