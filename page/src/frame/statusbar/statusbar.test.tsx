import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";
import { kindLabel } from "./kindLabel";
import { useStatsLines } from "./useStatsLines";

const fake = installFakeShell();
const { StatusBar } = await import("./StatusBar");

const WRITE = "plugin:clipboard-manager|write_text";
const doc = (path: string, extra: Partial<DocumentInfo> = {}): DocumentInfo => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext: "txt",
  size: 2048,
  modified: new Date(2024, 0, 15, 13, 5).getTime(),
  isText: true,
  ...extra,
});

describe("kindLabel", () => {
  const markdown = { label: "Markdown", extensions: ["md", "markdown"] };
  const pdf = { label: "PDF", extensions: ["pdf"] };
  const text = { label: "Plain text", extensions: ["txt", "text", "log"] };
  it.each([
    { name: "readme.md", ext: "md", viewer: markdown, label: "Markdown (MD)" },
    { name: "a.pdf", ext: "pdf", viewer: pdf, label: "PDF" },
    { name: "x.local, text", ext: "local", viewer: text, label: "Plain text (LOCAL)" },
    { name: "x.local, not text", ext: "local", viewer: undefined, label: "LOCAL file" },
    { name: "Makefile, text", ext: "", viewer: text, label: "Plain text" },
    { name: "Makefile, not text", ext: "", viewer: undefined, label: "File" },
  ])("$name → $label", ({ ext, viewer, label }) => {
    expect(kindLabel({ ext }, viewer)).toBe(label);
  });
});

describe("StatusBar", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    fake.reset();
    fake.answer(WRITE, null);
  });
  afterEach(() => vi.useRealTimers());

  const flush = () => act(async () => {});
  const at = async (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
  const message = () => screen.queryByRole("status")?.textContent ?? null;
  const click = async (label: string) => {
    fireEvent.click(screen.getByRole("button", { name: label }));
    await flush();
  };

  it("shows the kind, size and time, and the stats lines after one divider; no time when unknown", () => {
    const { container, rerender } = render(<StatusBar doc={doc("/d/a.txt")} kind="Plain text (TXT)" stats={[]} />);
    const info = () => [...container.querySelectorAll(".statusbar-info > *")].map((e) => e.className || e.textContent);
    expect(info()).toEqual(["Plain text (TXT)", "2.0 KB", "Modified Jan 15, 2024, 1:05 PM"]);
    expect(screen.getByText("Plain text (TXT)")).toHaveAttribute("title", "/d/a.txt");
    rerender(<StatusBar doc={doc("/d/a.txt", { modified: 0 })} kind="Plain text (TXT)" stats={["3 pages"]} />);
    expect(info()).toEqual(["Plain text (TXT)", "2.0 KB", "divider", "3 pages"]);
  });

  it("calls the shell for each button and reports its outcome", async () => {
    fake.answer("plugin:opener|reveal_item_in_dir", null);
    fake.fail("plugin:opener|open_path", "No application is set for this file.");
    render(<StatusBar doc={doc("/d/a.txt")} kind="Plain text" stats={[]} />);
    await click("Copy Path");
    expect(message()).toBe("Path copied");
    await click("Copy Folder Path");
    expect(message()).toBe("Folder path copied");
    expect(fake.callsOf(WRITE).map((c) => c.args)).toEqual([{ text: "/d/a.txt" }, { text: "/d" }]);
    await click("Show in Files");
    expect(fake.callsOf("plugin:opener|reveal_item_in_dir")[0].args).toEqual({ path: "/d/a.txt" });
    expect(message()).toBe("Folder path copied");
    await click("Open in Default App");
    const error = screen.getByRole("status");
    expect(error).toHaveClass("status", "statusbar-error");
    expect(error).toHaveTextContent("No application is set for this file.");
    expect(error).toHaveAttribute("title", "No application is set for this file.");
  });

  it("opens a terminal for the document and shows why it could not", async () => {
    fake.answer("open_terminal", null);
    render(<StatusBar doc={doc("/d/a.txt")} kind="Plain text" stats={[]} />);
    await click("Open in Terminal");
    expect(fake.callsOf("open_terminal").map((c) => c.args)).toEqual([{ path: "/d/a.txt" }]);
    expect(message()).toBeNull();
    fake.fail("open_terminal", "No terminal app was found.");
    await click("Open in Terminal");
    expect(screen.getByRole("status")).toHaveClass("statusbar-error");
    expect(message()).toBe("No terminal app was found.");
  });

  it("keeps a success 2 s and an error 5 s, each from its own arrival", async () => {
    fake.fail("plugin:opener|open_path", "Refused.");
    render(<StatusBar doc={doc("/d/a.txt")} kind="Plain text" stats={[]} />);
    await click("Copy Path");
    await at(1999);
    expect(message()).toBe("Path copied");
    await at(1);
    expect(message()).toBeNull();
    await click("Open in Default App");
    await at(1000);
    await click("Copy Path");
    await at(1999);
    expect(message()).toBe("Path copied");
    await at(1);
    expect(message()).toBeNull();
    await click("Open in Default App");
    await at(4999);
    expect(message()).toBe("Refused.");
    await at(1);
    expect(message()).toBeNull();
  });

  it("keeps the message over a refreshed record, clears it on a switch and drops a late answer", async () => {
    const { rerender } = render(<StatusBar doc={doc("/d/a.txt")} kind="Plain text" stats={[]} />);
    await click("Copy Path");
    rerender(<StatusBar doc={doc("/d/a.txt", { size: 9 })} kind="Plain text" stats={[]} />);
    expect(message()).toBe("Path copied");
    rerender(<StatusBar doc={doc("/d/b.txt")} kind="Plain text" stats={[]} />);
    expect(message()).toBeNull();

    let resolve: (v: null) => void = () => {};
    fake.answer(WRITE, () => new Promise((r) => (resolve = r)));
    await click("Copy Path");
    rerender(<StatusBar doc={doc("/d/c.txt")} kind="Plain text" stats={[]} />);
    await act(async () => resolve(null));
    expect(message()).toBeNull();
  });
});

describe("useStatsLines", () => {
  it("forgets the lines of a closed document and keeps the others", () => {
    const { result } = renderHook(() => useStatsLines());
    act(() => {
      result.current[1]("/d/a.pdf", ["3 pages"]);
      result.current[1]("/d/b.txt", ["12 words"]);
    });
    act(() => result.current[2](["/d/b.txt"]));
    expect([result.current[0]("/d/a.pdf"), result.current[0]("/d/b.txt")]).toEqual([[], ["12 words"]]);
  });
});
