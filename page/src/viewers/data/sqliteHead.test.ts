import { beforeAll, describe, expect, it } from "vitest";
import initSqlJs from "sql.js";
import { readSqliteHead, type ReadAt } from "./sqliteHead";

type SqlJs = Awaited<ReturnType<typeof initSqlJs>>;
let SQL: SqlJs;
beforeAll(async () => {
  SQL = await initSqlJs();
});

const LIST =
  "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY type, name";

/** The file bytes of a database made by sql.js. */
function make(setup: string, pragmas = ""): Uint8Array {
  const db = new SQL.Database();
  if (pragmas) db.run(pragmas);
  db.run(setup);
  const bytes = db.export();
  db.close();
  return bytes;
}

/** What read.ts gets from sql.js: the listing and the first rows of its first table. */
function fromSqlJs(bytes: Uint8Array, rowLimit: number) {
  const db = new SQL.Database(bytes);
  try {
    const tables = (db.exec(LIST)[0]?.values ?? []).map(([name, type]) => ({ name: String(name), type }));
    // Typed as read.ts uses it: sql.js's own types miss the config argument.
    const stmt = db.prepare(`SELECT * FROM "${tables[0].name.replaceAll('"', '""')}" LIMIT ${rowLimit}`) as unknown as {
      step(): boolean;
      get(params: null, config: { useBigInt: boolean }): unknown[];
      getColumnNames(): string[];
      free(): void;
    };
    const rows: unknown[][] = [];
    while (stmt.step()) rows.push(stmt.get(null, { useBigInt: true }));
    const first = { columns: stmt.getColumnNames(), rows };
    stmt.free();
    return { tables, first };
  } finally {
    db.close();
  }
}

function reader(bytes: Uint8Array) {
  const calls: number[] = [];
  const read: ReadAt = async (offset, length) => {
    calls.push(offset);
    return bytes.slice(offset, offset + length);
  };
  return { read, calls };
}

const head = (bytes: Uint8Array, rowLimit = 100, budget?: number) =>
  readSqliteHead(reader(bytes).read, bytes.length, rowLimit, budget);

const series = (n: number) =>
  `WITH RECURSIVE s(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM s WHERE value < ${n})`;
const numbers = (n: number, row: (i: number) => string) => Array.from({ length: n }, (_, i) => row(i + 1)).join(",");

describe("readSqliteHead gives what sql.js gives", () => {
  const big = `CREATE TABLE t(a, b TEXT); INSERT INTO t VALUES ${numbers(3000, (i) => `(${i}, 'row ${i} ${"x".repeat(i % 40)}')`)}`;
  const long = (n: number) => `'${"é".repeat(n >> 1)}${"a".repeat(n & 1)}'`;
  const sizes = Array.from({ length: 40 }, (_, i) => 960 + i * 7);
  it.each([
    ["a b-tree of several levels", big, "PRAGMA page_size = 512", 3000],
    ["the first rows of it", big, "PRAGMA page_size = 512", 100],
    [
      "overflowing text and blobs",
      `CREATE TABLE t(id INTEGER PRIMARY KEY, v);
       INSERT INTO t(v) VALUES ${sizes.map((n) => `(${long(n)}), (randomblob(${n}))`).join(",")},
         (${long(20000)}), (zeroblob(70000)), ('short');`,
      "PRAGMA page_size = 1024",
      1000,
    ],
    [
      "values of every kind, an INTEGER PRIMARY KEY and REAL columns",
      `CREATE TABLE t(id INTEGER PRIMARY KEY, v, r REAL, d DOUBLE PRECISION, i INT);
       INSERT INTO t VALUES (-5, 9007199254740993, 3.0, 2, 3.0), (7, -9223372036854775808, 0.1, -1e300, 4.5),
         (9223372036854775807, NULL, NULL, 'x', x'00ff'), (8, 'a' || char(0) || 'b', '', 1, 0), (100, 0, 1, 2, 1);`,
      "",
      100,
    ],
    [
      "UTF-16le text",
      "CREATE TABLE t(v); INSERT INTO t VALUES ('ĀÿÉ'), ('😀 x'), ('');",
      "PRAGMA encoding = 'UTF-16le'",
      100,
    ],
    [
      "UTF-16be text",
      "CREATE TABLE t(v); INSERT INTO t VALUES ('ĀÿÉ'), ('😀 x');",
      "PRAGMA encoding = 'UTF-16be'",
      100,
    ],
    [
      "quoted names, comments and table constraints",
      `CREATE TABLE "we""ird" ( [a b] INTEGER, \`c\`\`\` TEXT DEFAULT 'x,y' /* c, ( */, 'd' -- e,
       , e VARCHAR(10, -2) NOT NULL CHECK (e > (1)), f INTEGER(10) PRIMARY KEY,
       CONSTRAINT k UNIQUE ([a b], "c\`", d), FOREIGN KEY (e) REFERENCES x(y) ON DELETE SET NULL);
       INSERT INTO "we""ird" VALUES (1, 'c', 'd', 'e', 5), (2, NULL, NULL, 'f', 6);`,
      "",
      100,
    ],
    [
      "a table PRIMARY KEY on an INTEGER column, STRICT",
      "CREATE TABLE t(k TEXT, id INTEGER, PRIMARY KEY(id ASC)) STRICT; INSERT INTO t VALUES ('a', 10), ('b', 3);",
      "",
      100,
    ],
    ["an empty table", "CREATE TABLE t(a, b)", "", 100],
  ])("%s", async (_, setup, pragmas, rowLimit) => {
    const bytes = make(setup, pragmas);
    expect(await head(bytes, rowLimit, 1000)).toEqual(fromSqlJs(bytes, rowLimit));
  });

  it("lists many tables and views in sql.js's order", async () => {
    const names = ["b", "C", "a", "é", "\uff01", "😀", "sqlitex", "sqlite", "_sqlite", 'q"t', "Ā", "ÿ"];
    const filler = Array.from({ length: 60 }, (_, i) => `CREATE TABLE f${i}(c${"_".repeat(40)} INTEGER);`);
    const setup = [
      ...names.map((n) => `CREATE TABLE "${n.replaceAll('"', '""')}"(x);`),
      'CREATE VIEW v2 AS SELECT 1; CREATE VIEW V1 AS SELECT 2; CREATE VIEW "\uff01v" AS SELECT 3;',
      "CREATE INDEX ix ON b(x); CREATE TRIGGER tr AFTER INSERT ON a BEGIN SELECT 1; END; ANALYZE;",
      "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('view', 'SQLITE_v', 'SQLITE_v', 0, 'CREATE VIEW SQLITE_v AS SELECT 1');",
      ...filler,
    ].join("\n");
    for (const encoding of ["UTF-8", "UTF-16le", "UTF-16be"]) {
      const bytes = make(setup, `PRAGMA page_size = 512; PRAGMA encoding = '${encoding}'`);
      const expected = fromSqlJs(bytes, 100).tables;
      expect(expected.length).toBe(names.length - 1 + 3 + 60);
      expect((await head(bytes))?.tables).toEqual(expected);
    }
  });

  it("reads few pages for the first 100 rows of a big table", async () => {
    const bytes = make(`CREATE TABLE t(a, b); INSERT INTO t ${series(100000)} SELECT value, 'row ' || value FROM s`);
    const { read, calls } = reader(bytes);
    const result = await readSqliteHead(read, bytes.length, 100);
    expect(result).toEqual(fromSqlJs(bytes, 100));
    expect(calls.length).toBeLessThanOrEqual(5);
  });
});

describe("readSqliteHead leaves out what it cannot be sure of", () => {
  it.each([
    ["WITHOUT ROWID", "CREATE TABLE a(k PRIMARY KEY, v) WITHOUT ROWID; INSERT INTO a VALUES (1, 2)"],
    ["a generated column", "CREATE TABLE a(x, y AS (x * 2)); INSERT INTO a(x) VALUES (1)"],
    [
      "a stored generated column",
      "CREATE TABLE a(x, y GENERATED ALWAYS AS (x * 2) STORED); INSERT INTO a(x) VALUES (1)",
    ],
    ["rows older than a column", "CREATE TABLE a(x); INSERT INTO a VALUES (1); ALTER TABLE a ADD COLUMN y DEFAULT 7"],
    ["a virtual table", "CREATE VIRTUAL TABLE a USING fts4(x); INSERT INTO a VALUES ('w')"],
    ["INTEGER PRIMARY KEY DESC", "CREATE TABLE a(id INTEGER PRIMARY KEY DESC, v); INSERT INTO a VALUES (2, 'x')"],
    [
      "an index that covers every column",
      "CREATE TABLE a(id INTEGER PRIMARY KEY, n UNIQUE); INSERT INTO a VALUES (1, 'z'), (2, 'a')",
    ],
    ["a quoted type", "CREATE TABLE a(x 'TEXT'); INSERT INTO a VALUES (1)"],
    ["text with a byte order mark", "CREATE TABLE a(x); INSERT INTO a VALUES (char(65279) || 'x')"],
    ["only views", "CREATE VIEW a AS SELECT 1"],
  ])("%s", async (_, setup) => {
    const bytes = make(setup);
    const result = await head(bytes);
    const db = new SQL.Database(bytes);
    expect(result).toEqual({ tables: db.exec(LIST)[0].values.map(([name, type]) => ({ name, type })) });
    db.close();
  });
});

describe("readSqliteHead on broken files", () => {
  const bytes = () =>
    make(
      `CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t(v) ${series(400)} SELECT printf('%.*c', value % 700, 'x') FROM s`,
      "PRAGMA page_size = 512",
    );

  it.each([
    ["not a database", () => new TextEncoder().encode("SQLite format 2\0".padEnd(2048, "x"))],
    ["too short", () => bytes().slice(0, 300)],
    ["a bad page size", () => Object.assign(bytes(), { 16: 3 })],
  ])("gives null for %s", async (_, file) => {
    expect(await head(file())).toBeNull();
  });

  it("never throws or reads past its budget on truncated or corrupted files", async () => {
    const good = bytes();
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x80000000;
    const files = [1000, 4000, 20000, good.length - 100].map((n) => good.slice(0, n));
    for (let i = 0; i < 300; i++) {
      const file = good.slice();
      for (let k = 0; k < 1 + (i % 8); k++) file[Math.floor(random() * file.length)] = Math.floor(random() * 256);
      files.push(file);
    }
    let shown = 0;
    for (const file of files) {
      const { read, calls } = reader(file);
      const result = await readSqliteHead(read, file.length, 20, 50);
      expect(calls.length).toBeLessThanOrEqual(50);
      if (!result?.first) continue;
      // Where sql.js still reads the rows, they are the same.
      let truth;
      try {
        truth = fromSqlJs(file, 20);
      } catch {
        continue;
      }
      expect(result).toEqual(truth);
      shown++;
    }
    expect(shown).toBeGreaterThan(100);
  });

  it("leaves the rows out when a page points back at itself", async () => {
    const file = bytes();
    const root = 2;
    const at = (root - 1) * 512;
    expect(file[at]).toBe(0x05);
    new DataView(file.buffer).setUint32(at + 8, root);
    expect(await head(file, 1000)).toEqual({ tables: [{ name: "t", type: "table" }] });
  });
});
