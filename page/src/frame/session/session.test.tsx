import { act, render, screen, within } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";
import { fileName } from "../window/fileName";

const fake = installFakeShell();
const { App } = await import("../App");

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
const doc = (path: string): DocumentInfo => ({
  path,
  name: fileName(path),
  ext: "bin",
  size: 4,
  modified: 1,
  isText: false,
});

// stat_document answers wait until the test lets them go, by path.
let waiting: Map<string, { ok: () => void; fail: () => void }>;
let queue: string[];
let writes: string[];

beforeEach(() => {
  fake.reset();
  waiting = new Map();
  queue = [];
  fake.answer("take_opened_files", () => queue.splice(0));
  fake.answer("stat_document", (args: unknown) => {
    const { path } = args as { path: string };
    return new Promise((resolve, reject) => {
      waiting.set(path, { ok: () => resolve(doc(path)), fail: () => reject("No such file or directory") });
    });
  });
  for (const cmd of ["document_modified", "plugin:window|set_title", "plugin:window|set_theme", "plugin:app|version"]) {
    fake.answer(cmd, null);
  }
  writes = [];
  const setItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
    if (key === "preview.session") writes.push(value);
    setItem.call(this, key, value);
  });
});
afterEach(() => vi.restoreAllMocks());

const seed = (session: object) => {
  localStorage.setItem("preview.session", JSON.stringify(session));
  writes = [];
};
const release = async (path: string, found = true) => {
  await act(async () => (found ? waiting.get(path)!.ok() : waiting.get(path)!.fail()));
  await settle();
};
const rows = () => [...document.querySelectorAll(".doc-row .row-title")].map((e) => e.textContent);
const statted = () => fake.callsOf("stat_document").map((c) => (c.args as { path: string }).path);

describe("the saved session", () => {
  it("restores once under StrictMode, with its pins, and shows the first pin", async () => {
    seed({ paths: ["/s/a.bin", "/s/b.bin"], pins: ["/s/b.bin"], groups: [] });
    render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await settle();
    expect(statted()).toEqual(["/s/a.bin", "/s/b.bin"]);
    await release("/s/a.bin");
    await release("/s/b.bin");
    expect(rows()).toEqual(["b.bin", "a.bin"]);
    expect(screen.getByText("Pinned").parentElement).toBeInTheDocument();
    expect(document.querySelector(".title")).toHaveTextContent("b.bin");
    expect(statted()).toHaveLength(2);
  });

  it("writes nothing while waiting, then once: the restored documents, then one opened meanwhile", async () => {
    seed({ paths: ["/s/a.bin", "/s/gone.bin"], pins: [], groups: [] });
    queue = ["/n/new.bin"];
    render(<App />);
    await settle();
    await release("/n/new.bin");
    expect(document.querySelector(".title")).toHaveTextContent("new.bin");
    expect(writes).toEqual([]);

    await act(async () => {
      waiting.get("/s/a.bin")!.ok();
      waiting.get("/s/gone.bin")!.fail();
    });
    await settle();
    expect(writes.map((w) => JSON.parse(w).paths)).toEqual([["/s/a.bin", "/n/new.bin"]]);
    expect(rows()).toEqual(["a.bin", "new.bin"]);
    expect(document.querySelector(".title")).toHaveTextContent("new.bin");
    expect(screen.getByRole("alert")).toHaveTextContent("1 saved file couldn't be found. It may have moved.");
  });

  it("keeps the restore's banner through an open call begun before it, and a later success clears it", async () => {
    seed({ paths: ["/s/gone.bin"], pins: [], groups: [] });
    queue = ["/n/early.bin"];
    render(<App />);
    await settle();
    await release("/s/gone.bin", false);
    expect(writes.map((w) => JSON.parse(w))).toEqual([{ paths: [], pins: [], groups: [] }]);
    await release("/n/early.bin");
    const banner = screen.getByRole("alert");
    expect(within(banner).getByText(/saved file couldn't be found/)).toBeInTheDocument();

    queue = ["/n/late.bin"];
    await act(async () => void fake.emit("files-opened", null));
    await settle();
    await release("/n/late.bin");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("a saved path that never answers", () => {
  afterEach(() => vi.useRealTimers());

  it("is not opened after the time limit, the rest restore, and it stays saved with its pin and group", async () => {
    vi.useFakeTimers();
    const { RESTORE_LIMIT_MS } = await import("./restore");
    const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
    seed({
      paths: ["/s/a.bin", "/mnt/dead.bin", "/s/b.bin", "/mnt/dead2.bin"],
      pins: ["/mnt/dead.bin"],
      groups: [{ id: "g", name: "Work", color: "teal", folded: false, paths: ["/s/b.bin", "/mnt/dead2.bin"] }],
    });
    render(<App />);
    await tick(0);
    await act(async () => {
      waiting.get("/s/a.bin")!.ok();
      waiting.get("/s/b.bin")!.ok();
    });
    await tick(RESTORE_LIMIT_MS - 10);
    expect(rows()).toEqual([]);
    expect(writes).toEqual([]);

    await tick(10);
    expect(rows()).toEqual(["b.bin", "a.bin"]); // the group first
    expect(document.querySelector(".title")).toHaveTextContent("a.bin");
    expect(screen.queryByRole("alert")).toBeNull();
    const kept = {
      pins: ["/mnt/dead.bin"],
      groups: [{ id: "g", name: "Work", color: "teal", folded: false, paths: ["/s/b.bin", "/mnt/dead2.bin"] }],
    };
    expect(JSON.parse(writes.at(-1)!)).toEqual({
      paths: ["/s/a.bin", "/s/b.bin", "/mnt/dead.bin", "/mnt/dead2.bin"],
      ...kept,
    });

    // A change of the live state still writes the held path; its late answer opens nothing.
    await act(async () => screen.getByRole("button", { name: "Close a.bin" }).click());
    await tick(0);
    expect(JSON.parse(writes.at(-1)!).paths).toEqual(["/s/b.bin", "/mnt/dead.bin", "/mnt/dead2.bin"]);
    await act(async () => waiting.get("/mnt/dead.bin")!.ok());
    await tick(0);
    expect(rows()).toEqual(["b.bin"]);
  });
});
