import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../../viewers/types";
import { CommandMenu } from "./CommandMenu";
import { frameCommands, type FrameActions, type FrameFacts } from "./frameCommands";
import { rankCommands, scoreCommand } from "./rank";
import type { MenuCommand } from "./types";

const entry = (id: string, title: string, section: string, detail?: string): MenuCommand => ({
  id,
  title,
  detail,
  section,
  icon: "document",
  run: vi.fn(),
});

describe("scoring and ordering", () => {
  const list = [
    entry("d1", "old-report.pdf", "Open documents", "/w/docs"),
    entry("d2", "report.pdf", "Open documents", "/w/docs"),
    entry("d3", "notes.txt", "Open documents", "/w/reports"),
    entry("r1", "report-2023.pdf", "Recent files", "/w"),
    entry("a1", "Open", "Actions"),
    entry("a2", "Pop Out report.pdf", "Actions"),
  ];
  it.each([
    { query: "rep", ids: ["d2", "d1", "d3", "r1", "a2"] },
    { query: "  REP  pdf ", ids: ["d2", "d1", "r1", "a2"] },
    { query: "reports", ids: ["d3"] },
    { query: "", ids: ["d1", "d2", "d3", "r1", "a1", "a2"] },
    { query: "zzz", ids: [] },
  ])("$query → $ids", ({ query, ids }) => {
    expect(rankCommands(list, query).map((e) => e.id)).toEqual(ids);
  });

  it.each([
    { title: "Report.pdf", words: ["rep"], score: 3 },
    { title: "old-report.pdf", words: ["rep"], score: 2 },
    { title: "notes.txt", detail: "/w/reports", words: ["rep"], score: 1 },
    { title: "notes.txt", detail: "/w/reports", words: ["rep", "zzz"], score: 0 },
    { title: "Open", words: [], score: 3 },
  ])("scoreCommand($title, $words) = $score", ({ title, detail, words, score }) => {
    expect(scoreCommand({ title, detail }, words)).toBe(score);
  });
});

const doc = (path: string, ext = "txt"): DocumentInfo => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext,
  size: 1,
  modified: 1,
  isText: true,
});

describe("frameCommands", () => {
  const actions: FrameActions = {
    show: vi.fn(),
    open: vi.fn(),
    pickFiles: vi.fn(),
    toggleSplit: vi.fn(),
    zoom: vi.fn(),
    close: vi.fn(),
    clearRecent: vi.fn(),
    popOut: vi.fn(),
  };
  const facts = (f: Partial<FrameFacts>): FrameFacts => ({
    documents: [],
    recent: [],
    current: null,
    currentViewer: false,
    split: false,
    iconFor: () => "document",
    ...f,
  });
  const ids = (f: Partial<FrameFacts>) => frameCommands(facts(f), actions).map((c) => c.id);
  const a = doc("/w/a.txt");
  const blob = doc("/w/blob.xyz", "xyz");

  it.each([
    { state: "no document", f: {}, ids: ["open"] },
    { state: "no document, split", f: { split: true }, ids: ["open", "split"] },
    { state: "no document, recent", f: { recent: ["/w/r.txt"] }, ids: ["recent:/w/r.txt", "open", "clear-recent"] },
    {
      state: "a document with a viewer",
      f: { documents: [a], current: a, currentViewer: true },
      ids: ["doc:/w/a.txt", "open", "split", "pop", "bigger", "smaller", "actual", "close"],
    },
    {
      state: "a document without a viewer",
      f: { documents: [blob], current: blob },
      ids: ["doc:/w/blob.xyz", "open", "split", "pop", "close"],
    },
    {
      state: "a recent path that is open",
      f: { documents: [a], recent: ["/w/a.txt", "/w/b.txt"] },
      ids: ["doc:/w/a.txt", "recent:/w/b.txt", "open", "split", "clear-recent"],
    },
  ])("$state", ({ f, ids: expected }) => {
    expect(ids(f)).toEqual(expected);
  });

  it("runs documents and recent files beside on request, actions never", () => {
    const list = frameCommands(facts({ documents: [a], recent: ["/w/b.txt"], current: a }), actions);
    const byId = (id: string) => list.find((c) => c.id === id)!;
    byId("doc:/w/a.txt").run(true);
    byId("recent:/w/b.txt").run(true);
    byId("open").run(true);
    expect(actions.show).toHaveBeenCalledWith("/w/a.txt", true);
    expect(actions.open).toHaveBeenCalledWith("/w/b.txt", true);
    expect(actions.pickFiles).toHaveBeenCalledWith();
    expect(byId("recent:/w/b.txt")).toMatchObject({ title: "b.txt", detail: "/w", section: "Recent files" });
  });
});

describe("CommandMenu", () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => entry(`e${i}`, `entry ${i}`, "Open documents"));
  const setup = (commands: MenuCommand[]) => {
    const onClose = vi.fn();
    const view = render(<CommandMenu commands={commands} onClose={onClose} />);
    const input = screen.getByRole("combobox");
    const selected = () => screen.queryAllByRole("option").findIndex((o) => o.getAttribute("aria-selected") === "true");
    const key = (key: string, extra = {}) => fireEvent.keyDown(input, { key, ...extra });
    return { view, input, onClose, selected, key };
  };

  it("moves with the arrows, stops at the ends and starts over when the query changes", () => {
    const { input, selected, key } = setup(many(3));
    expect(input).toHaveFocus();
    key("ArrowUp");
    expect(selected()).toBe(0);
    key("ArrowDown");
    key("ArrowDown");
    key("ArrowDown");
    expect(selected()).toBe(2);
    expect(input.getAttribute("aria-activedescendant")).toBe(screen.getAllByRole("option")[2].id);
    fireEvent.change(input, { target: { value: "e" } });
    expect(selected()).toBe(0);
  });

  it("closes before running, passes Alt as beside, and runs nothing on an empty result", () => {
    const commands = many(2);
    const { input, onClose, key } = setup(commands);
    const order: string[] = [];
    onClose.mockImplementation(() => order.push("close"));
    vi.mocked(commands[1].run).mockImplementation(() => order.push("run"));
    key("ArrowDown");
    key("Enter", { altKey: true });
    expect(order).toEqual(["close", "run"]);
    expect(commands[1].run).toHaveBeenCalledWith(true);

    fireEvent.change(input, { target: { value: "zzz" } });
    expect(screen.getByText("Nothing matches.")).toBeInTheDocument();
    expect(input).not.toHaveAttribute("aria-activedescendant");
    key("Enter");
    expect(commands[0].run).not.toHaveBeenCalled();
    key("Escape");
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("selects on hover only after the pointer really moved", () => {
    const { selected } = setup(many(4));
    const options = () => screen.getAllByRole("option");
    fireEvent.mouseMove(options()[2], { clientX: 10, clientY: 50 });
    expect(selected()).toBe(0);
    fireEvent.mouseMove(options()[3], { clientX: 10, clientY: 50 });
    expect(selected()).toBe(0);
    fireEvent.mouseMove(options()[3], { clientX: 12, clientY: 52 });
    expect(selected()).toBe(3);
  });

  it("clamps the selection when the list shrinks, and Enter runs the highlighted entry", () => {
    const commands = many(8);
    const { view, selected, key, onClose } = setup(commands);
    for (let i = 0; i < 5; i++) key("ArrowDown");
    view.rerender(<CommandMenu commands={commands.slice(0, 3)} onClose={onClose} />);
    expect(selected()).toBe(2);
    key("Enter");
    expect(commands[2].run).toHaveBeenCalledWith(false);
  });

  it("closes on a press on the backdrop but not inside the dialog", () => {
    const { onClose, view } = setup(many(1));
    fireEvent.mouseDown(screen.getByRole("dialog", { name: "Command menu" }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(view.container.querySelector(".command-backdrop")!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
