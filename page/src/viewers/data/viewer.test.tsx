import { act, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import { FakeWorker } from "../../testing/fakeWorker";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const { DataView } = await import("./DataViewer");
const { StatsSinkContext, ToolbarSlotContext, purgeViewState } = await import("../host");
const { TableBuilder } = await import("../host/sheet/table");

function table(name: string, cells: string[]) {
  const b = new TableBuilder();
  b.cell("col", 0);
  b.endRow();
  for (const cell of cells) {
    b.cell(cell, 0);
    b.endRow();
  }
  return b.done(name, true);
}

const doc: DocumentInfo = { path: "/d/x.db", name: "x.db", ext: "db", size: 3, modified: 1, isText: false };
const tables = [
  { name: "a", type: "table" },
  { name: "b", type: "table" },
  { name: "c", type: "view" },
];

let workers: FakeWorker[] = [];
const create = () => {
  const w = new FakeWorker();
  workers.push(w);
  return w.asWorker();
};
let stats: string[] = [];

function Pane({ d = doc }: { d?: DocumentInfo }) {
  const [slot, setSlot] = useState<HTMLElement | null>(null);
  return (
    <StatsSinkContext.Provider value={(_, lines) => (stats = lines)}>
      <div ref={setSlot} />
      <ToolbarSlotContext.Provider value={slot}>
        <DataView doc={d} zoom={1} onOpenPath={() => {}} create={create} />
      </ToolbarSlotContext.Provider>
    </StatsSinkContext.Provider>
  );
}

const last = () => workers[workers.length - 1];
const lastOp = (w = last()) => w.posted[w.posted.length - 1].message as { op: string; index?: number };
const answer = (data: unknown, w = last()) => act(() => w.reply(data));

beforeEach(() => {
  workers = [];
  stats = [];
  vi.stubGlobal("fetch", async () => new Response(new Uint8Array([1, 2, 3])));
});
afterEach(() => {
  purgeViewState(doc.path);
  vi.unstubAllGlobals();
  fake.reset();
});

async function opened(list = tables) {
  render(<Pane />);
  await waitFor(() => expect(workers).toHaveLength(1));
  const w = last();
  expect(w.posted[0].message).toEqual({
    op: "open",
    url: expect.stringContaining(encodeURIComponent(doc.path)),
    ext: "db",
  });
  // The page reads the database's bytes when the worker asks.
  answer({ want: "bytes" });
  await waitFor(() => expect(lastOp()).toEqual({ op: "bytes", bytes: expect.any(ArrayBuffer) }));
  answer({ kind: "SQLite database", tables: list });
  await waitFor(() => expect(lastOp()).toEqual({ op: "table", index: 0 }));
}

describe("DataView", () => {
  it("shows the picker for more than one table, and the counts of the current one", async () => {
    await opened();
    answer({ rows: 250000, table: table("a", ["first"]) });
    await screen.findByText("first");
    expect(screen.getByRole("combobox", { name: "Table" })).toBeTruthy();
    await waitFor(() => expect(stats).toEqual(["3 tables", "250,000 rows", "showing the first 100,000"]));
  });

  it("shows no picker for one table", async () => {
    await opened(tables.slice(0, 1));
    answer({ rows: 1, table: table("a", ["only"]) });
    await screen.findByText("only");
    expect(screen.queryByRole("combobox")).toBeNull();
    await waitFor(() => expect(stats).toEqual(["1 row"]));
  });

  it("ends a worker whose table request is abandoned and asks a fresh one", async () => {
    await opened();
    const first = last();
    act(() => {
      const select = screen.getByRole("combobox", { name: "Table" }) as HTMLSelectElement;
      select.value = "2";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(first.terminated).toBe(true);
    await waitFor(() => expect(workers).toHaveLength(2));
    expect(last().posted[0].message).toMatchObject({ op: "open" });
    // The abandoned request's late answer is dropped.
    first.reply({ rows: 9, table: table("a", ["late"]) });
    answer({ kind: "SQLite database", tables });
    await waitFor(() => expect(lastOp()).toEqual({ op: "table", index: 2 }));
    answer({ rows: 1, table: table("c", ["view row"]) });
    await screen.findByText("view row");
    expect(screen.queryByText("late")).toBeNull();
  });

  it("shows the first rows read early, keeps them until the table is read, and reopens the bytes handed back", async () => {
    render(<Pane />);
    await waitFor(() => expect(workers).toHaveLength(1));
    answer({ head: { kind: "SQLite database", tables, table: table("a", ["early"]) } });
    await screen.findByText("early");
    expect(screen.getByRole("combobox", { name: "Table" })).toBeTruthy();
    expect(stats).toEqual(["3 tables"]);
    const bytes = new Uint8Array([5, 6, 7]).buffer;
    answer({ kind: "SQLite database", tables, bytes });
    await waitFor(() => expect(lastOp()).toEqual({ op: "table", index: 0 }));
    expect(screen.getByText("early")).toBeTruthy();
    answer({ rows: 2, table: table("a", ["first", "second"]) });
    await screen.findByText("second");
    await waitFor(() => expect(stats).toEqual(["3 tables", "2 rows"]));
    // A fresh worker after an abandoned request opens the bytes, not the file.
    act(() => {
      const select = screen.getByRole("combobox", { name: "Table" }) as HTMLSelectElement;
      select.value = "1";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await waitFor(() => expect(lastOp()).toEqual({ op: "table", index: 1 }));
    act(() => {
      const select = screen.getByRole("combobox", { name: "Table" }) as HTMLSelectElement;
      select.value = "2";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await waitFor(() => expect(workers).toHaveLength(2));
    expect(lastOp()).toMatchObject({ op: "open", ext: "db" });
    expect([...new Uint8Array((lastOp() as unknown as { bytes: ArrayBuffer }).bytes)]).toEqual([5, 6, 7]);
  });

  it("shows a table's first rows before its whole and its count", async () => {
    await opened();
    answer({ head: table("a", ["head row"]) });
    await screen.findByText("head row");
    expect(stats).toEqual(["3 tables"]);
    answer({ rows: 5, table: table("a", ["head row", "more"]) });
    await screen.findByText("more");
    await waitFor(() => expect(stats).toEqual(["3 tables", "5 rows"]));
  });

  it.each([
    [
      "an open failure",
      { error: "This is not a SQLite database." },
      "This file could not be read. This is not a SQLite database.",
    ],
    ["no tables", { kind: "SQLite database", tables: [] }, "This database has no tables."],
  ])("shows %s", async (_, reply, text) => {
    render(<Pane />);
    await waitFor(() => expect(workers).toHaveLength(1));
    answer(reply);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("shows a table failure and keeps the picker", async () => {
    await opened();
    answer({ error: "Reading it took longer than 3 minutes." });
    expect(
      await screen.findByText("This table could not be read. Reading it took longer than 3 minutes."),
    ).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Table" })).toBeTruthy();
  });
});
