import { describe, expect, it } from "vitest";
import { gridLayout } from "./layout";
import { measureColumns, type TextMeasurer } from "./measure";
import { CAP, makePager, scrollPager } from "./pager";
import { cellKind, cellText, columnName, TableBuilder, type SheetTable } from "./table";

// Rows of cell texts; "" is an empty cell, of kind 0.
function build(rows: string[][], header = true): SheetTable {
  const b = new TableBuilder();
  for (const row of rows) {
    for (const cell of row) b.cell(cell, cell === "" ? 0 : 1);
    b.endRow();
  }
  return b.done("S", header);
}

function table(rows: string[][], header = false): SheetTable {
  return build(rows, header);
}

describe("TableBuilder", () => {
  const x5000 = "x".repeat(5000);
  const pairCut = "y".repeat(999) + "😀" + "z";
  it.each([
    ["trailing empties dropped", [["a", "", ""]], 1, 1, [0, 1], "a"],
    ["empty middle row keeps none", [["", ""], ["a"]], 2, 1, [0, 0, 1], "a"],
    ["trailing rows cut", [["a"], [""], [""]], 1, 1, [0, 1], "a"],
    ["cells stay aligned after dropped empties", [["a", "", ""], ["b"]], 2, 1, [0, 1, 2], "ab"],
    ["nothing", [], 0, 0, [0], ""],
    ["long text capped", [[x5000]], 1, 1, [0, 1], "x".repeat(1000) + "…"],
    ["cap never splits a surrogate pair", [[pairCut]], 1, 1, [0, 1], "y".repeat(999) + "…"],
  ])("%s", (_, rows, nRows, cols, rowStart, text) => {
    const t = build(rows as string[][]);
    expect(t.rows).toBe(nRows);
    expect(t.cols).toBe(cols);
    expect([...t.rowStart]).toEqual(rowStart);
    expect(t.text).toBe(text);
    expect(t.header).toBe(nRows > 0);
    expect(t.cellEnd.length).toBe(rowStart[rowStart.length - 1]);
  });

  it("reads cells across rows and nothing beyond a short row", () => {
    const t = build([["a", "", ""], ["b", "cd"], [], ["e"]]);
    expect(cellText(t, 1, 0)).toBe("b");
    expect(cellText(t, 1, 1)).toBe("cd");
    expect(cellText(t, 0, 1)).toBe("");
    expect(cellKind(t, 0, 1)).toBe(0);
    expect(cellText(t, 2, 0)).toBe("");
    expect(cellText(t, 3, 0)).toBe("e");
    expect(cellKind(t, 3, 0)).toBe(1);
    expect(cellText(t, 9, 0)).toBe("");
  });

  it("grows past its first storage and hands out exact arrays", () => {
    const b = new TableBuilder();
    for (let r = 0; r < 70000; r++) {
      b.cell(String(r), 1);
      b.cell(r % 2 ? "odd" : "", 0);
      b.endRow();
    }
    const t = b.done("big", false);
    expect(t.rows).toBe(70000);
    expect(t.cols).toBe(2);
    expect(t.cellEnd.length).toBe(105000);
    expect(t.cellEnd.buffer.byteLength).toBe(105000 * 4);
    expect(t.rowStart.length).toBe(70001);
    expect(cellText(t, 69999, 0)).toBe("69999");
    expect(cellText(t, 69999, 1)).toBe("odd");
    expect(cellText(t, 69998, 1)).toBe("");
  });
});

it.each([
  [0, "A"],
  [25, "Z"],
  [26, "AA"],
  [701, "ZZ"],
  [702, "AAA"],
  [16383, "XFD"],
])("column %i is %s", (c, name) => expect(columnName(c)).toBe(name));

describe("measureColumns", () => {
  function fake() {
    const calls: Array<[string, string]> = [];
    const context: TextMeasurer = {
      font: "",
      measureText(text) {
        calls.push([this.font, text]);
        return { width: text.length * 7 };
      },
    };
    return { calls, context };
  }

  it("measures prepared texts once each, in the header's weight", () => {
    const { calls, context } = fake();
    const rows = [["Head"], ["12.5"], ["99.9"], ["ab\ncdef"], ["q".repeat(100)]];
    for (let i = 0; i < 200; i++) rows.push(["s"]);
    rows.push(["w".repeat(50)]); // row 206: not measured
    const widths = measureColumns(table(rows, true), context);
    expect(calls.map(([, t]) => t)).toEqual(["Head", "00.0", "ab", "q".repeat(80), "s"]);
    expect(calls[0][0]).toMatch(/^600 13px/);
    expect(calls[1][0]).toMatch(/^400 13px/);
    expect(widths).toEqual([360]);
    const plain = fake();
    measureColumns(table([["Head"]], false), plain.context);
    expect(plain.calls[0][0]).toMatch(/^400 /);
  });

  it("clamps widths and stops a huge table after 20,000 measurements", () => {
    expect(measureColumns(table([["a", "x".repeat(30)]]), fake().context)).toEqual([64, 226]);
    const { calls, context } = fake();
    const rows = Array.from({ length: 300 }, (_, r) => Array.from({ length: 300 }, (_, c) => columnName(r * 300 + c)));
    const widths = measureColumns(table(rows), context);
    expect(calls.length).toBe(20000);
    expect(widths.length).toBe(300);
    expect(Math.min(...widths)).toBeGreaterThanOrEqual(64);
  });

  it("falls back to length × 7 without a canvas", () => {
    expect(measureColumns(table([["x".repeat(20)]]), null)).toEqual([156]);
  });
});

describe("gridLayout", () => {
  const view = (top: number, height = 600, width = 800) => ({ top, left: 0, width, height });
  it.each([
    ["9 rows", 9, false, 1, view(0), { w: 35, rowH: 22 }],
    ["10 rows", 10, false, 1, view(0), { w: 35 }],
    ["no rows pads to the view", 0, false, 1, view(0), { m: 27, rowTo: 27 }],
    ["zoom 1.5", 10, true, 1.5, view(0), { rowH: 33, headH: 66, h: 1 }],
    ["10,000 rows at top 5,000", 10000, false, 1, view(5000), { rowFrom: 219, rowTo: 263, k: 64 }],
  ])("%s", (_, rows, header, zoom, v, expected) => {
    const layout = gridLayout({ rows: rows as number, header: header as boolean }, [], zoom as number, v);
    expect(layout).toMatchObject(expected as object);
  });

  it("picks k from the rendered rows", () => {
    const at = (height: number) => gridLayout({ rows: 10000, header: false }, [], 1, view(5000, height));
    const forty = at(22 * 24);
    expect(forty.rowTo - forty.rowFrom).toBeLessThanOrEqual(64);
    expect(forty.k).toBe(64);
    const seventy = at(22 * 54);
    expect(seventy.rowTo - seventy.rowFrom).toBeGreaterThan(64);
    expect(seventy.k).toBe(128);
  });

  it("finds the rendered columns of a wide table and fills the view with empty ones", () => {
    const widths = new Array(100000).fill(100);
    const l = gridLayout({ rows: 1, header: false }, widths, 1, { top: 0, left: 500000, width: 800, height: 600 });
    expect(l.colFrom).toBe(4998);
    expect(l.colTo).toBe(5010);
    const narrow = gridLayout({ rows: 1, header: false }, [100], 1, view(0));
    expect(narrow.offsets[narrow.offsets.length - 1]).toBeGreaterThanOrEqual(800 - narrow.w);
  });
});

describe("pager", () => {
  const view = 600;
  it("is the identity up to the cap", () => {
    const p = makePager(CAP, view);
    expect(p.canvas).toBe(CAP);
    expect(scrollPager(p, 0, 12345, 12300)).toEqual({ page: 0, offset: 0, virtual: 12345, write: null });
  });

  it.each([
    ["1,000,001 rows at zoom 3", 66 * 1000002],
    ["10 M rows at zoom 1", 22 * 10000001],
    ["10 M rows at zoom 3", 66 * 10000001],
  ])("%s: ends exact, steps 1:1, jumps proportional", (_, total) => {
    const p = makePager(total, view);
    expect(p.canvas).toBe(CAP);
    const room = CAP - view;
    // The bottom and the top.
    const bottom = scrollPager(p, 0, room, 0);
    expect(bottom.virtual).toBe(total - view);
    expect(bottom.virtual - bottom.offset + view).toBeLessThanOrEqual(CAP);
    expect(scrollPager(p, bottom.page, 0, room).virtual).toBe(0);
    // A jump to the middle lands within one page of the proportional place.
    const middle = scrollPager(p, 0, room / 2, 0);
    expect(Math.abs(middle.virtual - (total - view) / 2)).toBeLessThanOrEqual(p.pageSize);
    // 40 px steps from just below a page boundary cross it with one write.
    let page = 1;
    let position = Math.round(2 * p.pageSize - p.jump) - 200;
    let virtual = scrollPager(p, page, position, position).virtual;
    let writes = 0;
    for (let i = 0; i < 20; i++) {
      const place = scrollPager(p, page, position + 40, position);
      expect(place.virtual).toBe(virtual + 40);
      if (place.write !== null) writes += 1;
      position = place.write ?? position + 40;
      page = place.page;
      virtual = place.virtual;
      expect(position).toBeLessThanOrEqual(room);
    }
    expect(writes).toBe(1);
    expect(page).toBe(2);
  });
});
