import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import { FakeWorker } from "../../testing/fakeWorker";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const { SheetView } = await import("./SheetViewer");
const { StatsSinkContext } = await import("../host");
const { useViewState } = await import("../host");
const { TableBuilder } = await import("../host/sheet/table");
const { assetUrl } = await import("../host");

function sheet(name: string, rows: string[][]) {
  const b = new TableBuilder();
  for (const row of rows) {
    for (const cell of row) b.cell(cell, 0);
    b.endRow();
  }
  return b.done(name, false);
}

const doc = (modified = 1): DocumentInfo => ({
  path: "/d/book.xlsx",
  name: "book.xlsx",
  ext: "xlsx",
  size: 10,
  modified,
  isText: false,
});

let workers: FakeWorker[] = [];
const create = () => {
  const w = new FakeWorker();
  workers.push(w);
  return w.asWorker();
};
let stats: string[] = [];

function view(d = doc()) {
  return (
    <StatsSinkContext.Provider value={(_, lines) => (stats = lines)}>
      <SheetView doc={d} zoom={1} onOpenPath={() => {}} create={create} />
    </StatsSinkContext.Provider>
  );
}

beforeEach(() => {
  workers = [];
  stats = [];
  vi.stubGlobal("fetch", async () => new Response(new Uint8Array([1, 2, 3])));
});
afterEach(() => {
  vi.unstubAllGlobals();
  fake.reset();
});

const answer = (w: FakeWorker, data: unknown) => act(() => w.reply(data));

describe("SheetView", () => {
  it("has the workbook read by the worker and shows the answered sheets with their tabs and status", async () => {
    render(view());
    await waitFor(() => expect(workers).toHaveLength(1));
    expect(workers[0].posted[0]).toEqual({ message: { url: assetUrl("/d/book.xlsx"), ext: "xlsx" }, transfer: [] });
    answer(workers[0], {
      sheets: [sheet("One", [["a", "b"], ["c"]]), sheet("Two", []), sheet("Three", [["x"]])],
    });
    expect(await screen.findByRole("navigation", { name: "Sheets" })).toBeTruthy();
    expect(screen.getAllByRole("radio")).toHaveLength(3);
    await waitFor(() => expect(stats).toEqual(["3 sheets", "2 rows × 2 columns"]));
    expect(workers[0].terminated).toBe(true);
    act(() => screen.getByRole("radio", { name: "Two" }).click());
    expect(stats).toEqual(["3 sheets", "Empty sheet"]);
  });

  it("says so in the sheet when its rows were cut, and only for that sheet", async () => {
    render(view({ ...doc(), path: "/d/cut.xlsx" }));
    await waitFor(() => expect(workers).toHaveLength(1));
    answer(workers[0], { sheets: [{ ...sheet("Long", [["a"]]), rowsCut: true }, sheet("Short", [["b"]])] });
    const note = "Only the first 500,000 rows of this sheet are shown.";
    expect(await screen.findByText(note)).toBeTruthy();
    act(() => screen.getByRole("radio", { name: "Short" }).click());
    expect(screen.queryByText(note)).toBeNull();
  });

  it("reads a workbook again when it changes, keeping the old sheets and dropping a late answer", async () => {
    const { rerender } = render(view(doc(1)));
    await waitFor(() => expect(workers).toHaveLength(1));
    answer(workers[0], { sheets: [sheet("S", [["old"]])] });
    await screen.findByText("old");
    rerender(view(doc(2)));
    await waitFor(() => expect(workers).toHaveLength(2));
    rerender(view(doc(3)));
    await waitFor(() => expect(workers).toHaveLength(3));
    expect(workers[1].terminated).toBe(true);
    answer(workers[1], { sheets: [sheet("S", [["stale"]])] });
    expect(screen.queryByText("stale")).toBeNull();
    expect(screen.getByText("old")).toBeTruthy();
    answer(workers[2], { sheets: [sheet("S", [["new"]])] });
    await screen.findByText("new");
    await waitFor(() => expect(stats).toEqual(["1 row × 1 column"]));
  });

  it.each([
    ["an error event's message", (w: FakeWorker) => w.fail("Out of luck"), "Out of luck"],
    [
      "a reply's error",
      (w: FakeWorker) => w.reply({ error: "Could not read this workbook. Bad" }),
      "Could not read this workbook. Bad",
    ],
    ["no sheets", (w: FakeWorker) => w.reply({ sheets: [] }), "This workbook has no sheets."],
  ])("shows %s", async (_, act_, text) => {
    render(view());
    await waitFor(() => expect(workers).toHaveLength(1));
    act(() => act_(workers[0]));
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("shows the last sheet for a stored index past the end without forgetting it", async () => {
    const d = { ...doc(), path: "/d/stored.xlsx" };
    let stored: [number, (v: number) => void] | undefined;
    function Store() {
      stored = useViewState(d, "sheet", 0);
      return null;
    }
    render(<Store />);
    act(() => stored![1](4));
    render(view(d));
    await waitFor(() => expect(workers).toHaveLength(1));
    answer(workers[0], { sheets: [sheet("One", [["1"]]), sheet("Two", [["2"]])] });
    expect(((await screen.findByRole("radio", { name: "Two" })) as HTMLInputElement).checked).toBe(true);
    expect(stored![0]).toBe(4);
  });

  it("has a delimited text read by the worker, its head shown until the whole is read", async () => {
    const d = { ...doc(), path: "/d/long file.csv", name: "long file.csv", ext: "csv" };
    render(view(d));
    await waitFor(() => expect(workers).toHaveLength(1));
    const [w] = workers;
    expect(w.posted[0]).toEqual({ message: { url: assetUrl("/d/long file.csv"), ext: "csv" }, transfer: [] });
    answer(w, { head: [sheet("Sheet", [["first"]])] });
    await screen.findByText("first");
    // The status lines follow the render in an effect of their own.
    await waitFor(() => expect(stats).toEqual(["Loading"]));
    expect(w.terminated).toBe(false);
    answer(w, { sheets: [sheet("Sheet", [["first"], ["all"]])] });
    await screen.findByText("all");
    await waitFor(() => expect(stats).toEqual(["2 rows × 1 column"]));
    expect(w.terminated).toBe(true);
  });

  it("shows the first rows a workbook's worker answers first, counted only with the whole", async () => {
    render(view({ ...doc(), path: "/d/big.xlsx" }));
    await waitFor(() => expect(workers).toHaveLength(1));
    answer(workers[0], { head: [sheet("One", [["top"]]), sheet("Two", [])] });
    await screen.findByText("top");
    await waitFor(() => expect(stats).toEqual(["Loading"]));
    answer(workers[0], { sheets: [sheet("One", [["top"], ["rest"]]), sheet("Two", [])] });
    await screen.findByText("rest");
    await waitFor(() => expect(stats).toEqual(["2 sheets", "2 rows × 1 column"]));
  });

  it("reads a delimited text again when it changes, keeping the old sheet meanwhile", async () => {
    const d = (modified: number) => ({ ...doc(modified), path: "/d/t.tsv", name: "t.tsv", ext: "tsv" });
    const { rerender } = render(view(d(1)));
    await waitFor(() => expect(workers).toHaveLength(1));
    answer(workers[0], { sheets: [sheet("Sheet", [["old"]])] });
    await screen.findByText("old");
    rerender(view(d(2)));
    await waitFor(() => expect(workers).toHaveLength(2));
    expect(workers[0].terminated).toBe(true);
    expect(screen.getByText("old")).toBeTruthy();
    answer(workers[1], { error: "Error: Could not read the file (404)." });
    expect(await screen.findByText("Error: Could not read the file (404).")).toBeTruthy();
  });

  it("ends the worker when it goes away", async () => {
    const { unmount } = render(view());
    await waitFor(() => expect(workers).toHaveLength(1));
    unmount();
    expect(workers[0].terminated).toBe(true);
  });
});
