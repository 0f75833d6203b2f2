import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../../viewers/types";
import type { Arrangement, DocumentGroup } from "./groups";
import { Sidebar } from "./Sidebar";

const doc = (path: string): DocumentInfo => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext: path.slice(path.lastIndexOf(".") + 1),
  size: 1,
  modified: 1,
  isText: true,
});
const paths = ["/w/a/notes.txt", "/w/b/notes.txt", "/w/c.md", "/w/d.pdf", "/w/e.txt"];
const G = (folded = true): DocumentGroup => ({
  id: "g1",
  name: "G",
  color: "teal",
  folded,
  paths: ["/w/c.md", "/w/e.txt"],
});
const fixture = (folded = true): Arrangement => ({ pins: ["/w/d.pdf"], groups: [G(folded)] });

interface HarnessProps {
  docs?: string[];
  initial?: Arrangement;
  panes?: (string | null)[];
  current?: string | null;
  onClose?: (paths: string[]) => void;
}

// The frame's part: the arrangement state, applied at once like the frame's.
function Harness({
  docs = paths,
  initial = fixture(),
  panes = [null],
  current = null,
  onClose = () => {},
}: HarnessProps) {
  const [a, setA] = useState(initial);
  const ref = useRef(a);
  return (
    <Sidebar
      top={null}
      docs={docs.map(doc)}
      current={current}
      panes={panes}
      pins={a.pins}
      groups={a.groups}
      onArrange={(change) => {
        ref.current = change(ref.current);
        setA(ref.current);
      }}
      onSelect={() => {}}
      onClose={onClose}
    />
  );
}

const row = (path: string) => document.querySelector<HTMLElement>(`.row[title="${path}"]`);
const labels = () => [...document.querySelectorAll(".section-label")].map((e) => e.textContent?.trim());
const filter = (text: string) =>
  fireEvent.change(screen.getByRole("searchbox", { name: "Filter files" }), { target: { value: text } });
const head = () => document.querySelector<HTMLElement>(".group-head")!;

afterEach(() => vi.useRealTimers());

describe("the sidebar's sections", () => {
  it("labels pins, groups and the others, and says Open documents once nothing is arranged", () => {
    render(<Harness />);
    expect(labels()).toEqual(["Pinned", "Other files"]);
    expect(head()).toHaveTextContent("G2");
    fireEvent.contextMenu(row("/w/d.pdf")!);
    fireEvent.click(screen.getByRole("menuitem", { name: "Unpin" }));
    expect(labels()).toEqual(["Other files"]);
    fireEvent.contextMenu(head());
    fireEvent.click(screen.getByRole("menuitem", { name: "Ungroup" }));
    expect(labels()).toEqual(["Open documents"]);
    expect(document.querySelectorAll(".doc-row")).toHaveLength(5);
  });

  it("gives same-name rows their folders until one of them closes", () => {
    const view = render(<Harness />);
    const subtitles = () => [...document.querySelectorAll(".row-subtitle")].map((e) => e.textContent);
    expect(subtitles()).toEqual(["/w/a", "/w/b"]);
    view.rerender(<Harness docs={paths.filter((p) => p !== "/w/a/notes.txt")} />);
    expect(subtitles()).toEqual([]);
  });

  it("shows a name's bidirectional controls as marks, isolated from what stands around it", () => {
    const path = "/w/invoice-\u202Efdp.txt";
    render(<Harness docs={[path]} initial={{ pins: [], groups: [] }} />);
    const title = document.querySelector(".doc-row .row-title")!;
    expect(title.tagName).toBe("BDI");
    expect(title.textContent).toBe("invoice-<U+202E>fdp.txt");
    expect(document.querySelector(".doc-row .row")).toHaveAttribute("title", "/w/invoice-<U+202E>fdp.txt");
    expect(screen.getByRole("button", { name: "Close invoice-<U+202E>fdp.txt" })).toBeInTheDocument();
  });

  it("filters by name: a folded group opens while filtering, counts all its paths, and folds back", () => {
    render(<Harness />);
    expect(row("/w/c.md")).toBeNull();
    filter("c");
    expect(head()).toHaveAttribute("aria-expanded", "true");
    expect(head().querySelector(".group-count")).toHaveTextContent("2");
    expect(row("/w/c.md")).not.toBeNull();
    expect(row("/w/e.txt")).toBeNull();
    filter("");
    expect(head()).toHaveAttribute("aria-expanded", "false");
    expect(row("/w/c.md")).toBeNull();
    filter("zzz");
    expect(screen.getByText("No open files match.")).toHaveClass("sidebar-empty");
    expect(document.querySelector(".group")).toBeNull();
  });

  it("keeps the filter text when the last document closes, so the next one may be hidden", () => {
    const view = render(<Harness docs={["/w/c.md"]} initial={{ pins: [], groups: [] }} />);
    filter("zzz");
    view.rerender(<Harness docs={[]} initial={{ pins: [], groups: [] }} />);
    expect(screen.queryByRole("searchbox")).toBeNull();
    view.rerender(<Harness docs={["/w/e.txt"]} initial={{ pins: [], groups: [] }} />);
    expect(screen.getByText("No open files match.")).toBeInTheDocument();
  });

  it("marks the split's rows: the focused pane's row active with R, the other beside with L", () => {
    render(<Harness initial={fixture(false)} panes={["/w/d.pdf", "/w/c.md"]} current="/w/c.md" />);
    expect(row("/w/c.md")).toHaveClass("active");
    expect(row("/w/c.md")).toHaveAttribute("aria-pressed", "true");
    expect(row("/w/c.md")!.querySelector(".row-chip")).toHaveTextContent("R");
    expect(row("/w/d.pdf")).toHaveClass("beside");
    expect(row("/w/d.pdf")!.querySelector(".row-chip")).toHaveTextContent("L");
    expect(row("/w/e.txt")!.className).toBe("row");
  });
});

describe("renaming a group", () => {
  const startRename = () => {
    fireEvent.click(head());
    fireEvent.click(head());
    fireEvent.doubleClick(head());
    return screen.getByRole("textbox", { name: "Group name" }) as HTMLInputElement;
  };

  it("starts on double-click with the name selected, leaving the fold as it was", () => {
    render(<Harness />);
    const input = startRename();
    expect(input).toHaveFocus();
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 1]);
    fireEvent.keyDown(input, { key: "Escape" });
    expect(head()).toHaveAttribute("aria-expanded", "false");
  });

  it.each([
    ["blur with spaces", "   ", (i: HTMLElement) => fireEvent.blur(i), "G"],
    ["Escape", "Other", (i: HTMLElement) => fireEvent.keyDown(i, { key: "Escape" }), "G"],
    ["Enter", " Work ", (i: HTMLElement) => fireEvent.keyDown(i, { key: "Enter" }), "Work"],
  ])("%s: %j ends as %j", (_, text, end, name) => {
    render(<Harness />);
    const input = startRename();
    fireEvent.change(input, { target: { value: text } });
    end(input);
    expect(screen.queryByRole("textbox", { name: "Group name" })).toBeNull();
    expect(head().querySelector(".row-title")).toHaveTextContent(new RegExp(`^${name}$`));
  });
});

describe("the row menu", () => {
  it("adds to a new group whose name field keeps focus once the menu is gone; Close Others needs two", async () => {
    vi.useFakeTimers();
    render(<Harness docs={["/w/e.txt"]} initial={{ pins: [], groups: [] }} />);
    // Focus comes back here when the menu closes.
    screen.getByRole("searchbox", { name: "Filter files" }).focus();
    fireEvent.contextMenu(row("/w/e.txt")!);
    expect(screen.getByRole("menuitem", { name: "Close Others" })).toHaveAttribute("aria-disabled", "true");
    fireEvent.click(screen.getByRole("menuitem", { name: "Add to New Group" }));
    await act(async () => void vi.runAllTimers());
    const input = screen.getByRole("textbox", { name: "Group name" }) as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    expect(input.value.slice(input.selectionStart!, input.selectionEnd!)).toBe("New group");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("closes every other document, listed or filtered out", () => {
    const onClose = vi.fn();
    render(<Harness onClose={onClose} />);
    filter("e.txt");
    fireEvent.contextMenu(row("/w/e.txt")!);
    fireEvent.click(screen.getByRole("menuitem", { name: "Close Others" }));
    expect(onClose).toHaveBeenCalledWith(paths.filter((p) => p !== "/w/e.txt"));
  });
});
