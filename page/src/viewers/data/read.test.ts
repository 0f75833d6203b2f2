import { beforeAll, describe, expect, it } from "vitest";
import initSqlJs from "sql.js";
import * as hyparquet from "hyparquet";
import { compressors } from "hyparquet-compressors";
import { fixture, sheetFixtures } from "../../testing/sheetFixtures";
import { cellKind, cellText, type SheetTable } from "../host/sheet/table";
import { readData, readTable, type ParquetLibrary, type SqlLibrary } from "./read";

const sql = () => initSqlJs() as unknown as Promise<SqlLibrary>;
const parquet = async () => ({ ...(hyparquet as unknown as ParquetLibrary), compressors });
const never = () => false;

const open = (name: string, ext = name.split(".").pop()!) => {
  const bytes = fixture(name);
  return readData(sql, parquet, bytes.slice().buffer as ArrayBuffer, ext);
};
const column = (t: SheetTable, c: number) =>
  Array.from({ length: t.rows - 1 }, (_, r) => [cellText(t, r + 1, c), cellKind(t, r + 1, c)]);

beforeAll(() => void sheetFixtures(), 240000);

describe("SQLite", () => {
  it("lists tables, then views, leaving out internal names", async () => {
    const source = await open("fix.db");
    expect(source.kind).toBe("SQLite database");
    expect(source.tables.map((t) => t.name)).toEqual(["a", "b", 'we"ird', "c"]);
    expect(source.tables[3].type).toBe("view");
  });

  it("shows every value with its kind, big integers exact", async () => {
    const source = await open("fix.db");
    const { rows, table } = await readTable(source, 0, never);
    expect(rows).toBe(6);
    expect(table.header).toBe(true);
    expect(cellText(table, 0, 0)).toBe("v");
    expect(column(table, 0)).toEqual([
      ["", 0],
      ["‹16 bytes›", 2],
      ["9007199254740993", 1],
      ["-9223372036854775808", 1],
      ["0.1", 1],
      ["some text", 0],
    ]);
    const weird = await readTable(source, 2, never);
    expect(column(weird.table, 0)).toEqual([["ok", 0]]);
    const view = await readTable(source, 3, never);
    expect(view.rows).toBe(1);
  });

  it("counts a big table in full and reads the first 100,000 rows", async () => {
    const source = await open("big.db");
    const { rows, table } = await readTable(source, 0, never);
    expect(rows).toBe(250000);
    expect(table.rows).toBe(100001);
    expect(cellText(table, 100000, 1)).toBe("row 100000");
  });

  it("stops counting an endless view at the time limit", async () => {
    const source = await open("rec.db");
    expect(source.tables.map((t) => t.name)).toEqual(["t", "forever"]);
    const start = Date.now();
    await expect(readTable(source, 1, () => Date.now() - start > 200)).rejects.toThrow(
      "Reading it took longer than 3 minutes.",
    );
    expect((await readTable(source, 0, never)).rows).toBe(1);
  });
});

describe("opening by content", () => {
  it.each([
    ["e.db", "db", { tables: [] }],
    ["x.sqlite", "sqlite", { kind: "Parquet file", tables: [{ name: "Data", type: "table" }] }],
  ])("%s opens", async (name, ext, expected) => {
    expect(await open(name, ext)).toMatchObject(expected);
  });

  it.each([
    ["text.db", "This is not a SQLite database."],
    ["zero.db", "This is not a SQLite database."],
    ["ten.parquet", "This is not a Parquet file."],
    ["truncated.db", "database disk image is malformed"],
  ])("%s fails: %s", async (name, message) => {
    await expect(open(name)).rejects.toThrow(message);
  });
});

it("reads Parquet values by the schema's names", async () => {
  const source = await open("fix.parquet");
  const { rows, table } = await readTable(source, 0, never);
  expect(rows).toBe(3);
  expect(Array.from({ length: 5 }, (_, c) => cellText(table, 0, c))).toEqual(["id", "name", "at", "ok", "meta"]);
  expect(column(table, 0)[0]).toEqual(["9007199254740993", 1]);
  expect(column(table, 1)).toEqual([
    ["one", 0],
    ["", 0],
    ["three", 0],
  ]);
  expect(column(table, 2)[0]).toEqual(["2024-05-01T10:20:30.000Z", 1]);
  expect(column(table, 3)[0]).toEqual(["true", 2]);
  expect(column(table, 4)[1]).toEqual(['{"b":[2]}', 0]);
});

it.each([
  [null, ["", 0]],
  [5n, ["5", 1]],
  [false, ["false", 2]],
  [new Date(NaN), ["", 1]],
  [new Uint8Array(3), ["‹3 bytes›", 2]],
  [{ n: 12345678901234567890n }, ['{"n":"12345678901234567890"}', 0]],
  ["x", ["x", 0]],
])("the value %o reads %j", async (value, expected) => {
  const { valueCell } = await import("./read");
  expect(valueCell(value)).toEqual(expected);
});

describe("checkSchemaDepth", () => {
  const chain = (depth: number) => [...Array.from({ length: depth }, () => ({ num_children: 1 })), {}];
  it.each([
    ["a flat schema", [{ num_children: 2 }, {}, {}], 1, true],
    [
      "groups side by side at one depth",
      [{ num_children: 2 }, { num_children: 1 }, {}, { num_children: 1 }, {}],
      2,
      true,
    ],
    ["a chain at the bound", chain(3), 3, true],
    ["a chain past the bound", chain(4), 3, false],
    ["a chain of 100,000", chain(100_000), 100, false],
  ])("%s", async (_, schema, most, ok) => {
    const { checkSchemaDepth } = await import("./read");
    const check = () => checkSchemaDepth(schema, most);
    if (ok) expect(check).not.toThrow();
    else expect(check).toThrow(`Its columns nest more than ${most} levels deep.`);
  });
});
