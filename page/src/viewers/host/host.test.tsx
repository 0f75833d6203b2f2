import { act, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const host = await import("./index");
const { ContentsMenu, LoadedView, StatsSinkContext, ViewerContext, ViewerMessage } = host;

const doc = (modified = 1): DocumentInfo => ({
  path: "/d/big.txt",
  name: "big.txt",
  ext: "txt",
  size: 9,
  modified,
  isText: true,
});

function inViewer(d: DocumentInfo | null, node: ReactNode) {
  return d ? <ViewerContext.Provider value={{ doc: d, viewer: "text" }}>{node}</ViewerContext.Provider> : node;
}

afterEach(() => fake.reset());

describe("ViewerMessage", () => {
  it("reports a failure once per document version and message", async () => {
    fake.fail("track", "This build cannot do that yet.");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const message = "This file is too big to show as text. The limit is 50 MB.";
    const view = render(inViewer(doc(1), <ViewerMessage message={message} />));
    view.rerender(inViewer(doc(1), <ViewerMessage key="again" message={message} />));
    view.unmount();
    render(inViewer(doc(1), <ViewerMessage message={message} />));
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    await waitFor(() => expect(warn).toHaveBeenCalled());
    expect(fake.callsOf("track").map((c) => c.args)).toEqual([
      { event: { event: "viewer_failed", viewer: "text", ext: "txt", error: message, path: "/d/big.txt" } },
    ]);

    render(inViewer(doc(2), <ViewerMessage message={message} />));
    render(inViewer(doc(2), <ViewerMessage message="Another failure" />));
    expect(fake.callsOf("track")).toHaveLength(3);
    warn.mockRestore();
  });

  it("offers the report of the problem only with a document", () => {
    fake.answer("track", null);
    const heard = vi.fn();
    window.addEventListener("preview:report", heard);
    const view = render(inViewer(doc(5), <ViewerMessage message="Broken." />));
    fireEvent.click(screen.getByRole("button", { name: "Report this problem" }));
    expect((heard.mock.calls[0][0] as CustomEvent).detail).toEqual({
      viewer: "text",
      ext: "txt",
      error: "Broken.",
      path: "/d/big.txt",
    });
    view.unmount();
    render(<ViewerMessage message="Loose." />);
    expect(screen.getByRole("alert")).toHaveTextContent("Loose.");
    expect(screen.queryByRole("button")).toBeNull();
    expect(fake.callsOf("track")).toHaveLength(1);
    window.removeEventListener("preview:report", heard);
  });

  it("is what LoadedView shows for a failed load", () => {
    const view = render(<LoadedView loaded={{ state: "loading" }}>{() => "x"}</LoadedView>);
    expect(view.container).toHaveTextContent("Loading");
    view.rerender(<LoadedView loaded={{ state: "error", message: "Nope." }}>{() => "x"}</LoadedView>);
    expect(screen.getByRole("alert")).toHaveTextContent("Nope.");
    view.rerender(<LoadedView loaded={{ state: "ready", value: 7 }}>{(n) => `got ${n}`}</LoadedView>);
    expect(view.container).toHaveTextContent("got 7");
  });
});

describe("useViewerStats", () => {
  it("hands on changed lines only, without falsy entries", () => {
    const sink = vi.fn();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <StatsSinkContext.Provider value={sink}>{children}</StatsSinkContext.Provider>
    );
    const { rerender } = renderHook(({ lines, path }) => host.useViewerStats({ path }, lines), {
      wrapper,
      initialProps: { path: "/a", lines: [undefined, undefined] as (string | undefined)[] },
    });
    rerender({ path: "/a", lines: [undefined, undefined] });
    rerender({ path: "/a", lines: ["3 words", undefined] });
    rerender({ path: "/a", lines: ["3 words", ""] });
    rerender({ path: "/a", lines: ["3 words", "1 line"] });
    rerender({ path: "/b", lines: ["3 words", "1 line"] });
    expect(sink.mock.calls).toEqual([
      ["/a", []],
      ["/a", ["3 words"]],
      ["/a", ["3 words", "1 line"]],
      ["/b", ["3 words", "1 line"]],
    ]);
  });
});

describe("useIsActive", () => {
  it("keeps one function that reads the latest flag", () => {
    const { result, rerender } = renderHook(() => host.useIsActive(), {
      wrapper: ({ children }) => (
        <host.ActiveContext.Provider value={activeNow}>{children}</host.ActiveContext.Provider>
      ),
    });
    const first = result.current;
    expect(first()).toBe(true);
    activeNow = false;
    rerender();
    expect(result.current).toBe(first);
    expect(first()).toBe(false);
  });
});
let activeNow = true;

describe("ViewerToolbar", () => {
  it("renders into the slot, and nothing without one", () => {
    const slot = document.createElement("div");
    const view = render(
      <host.ToolbarSlotContext.Provider value={slot}>
        <host.ViewerToolbar>
          <button type="button">Wrap</button>
        </host.ViewerToolbar>
      </host.ToolbarSlotContext.Provider>,
    );
    expect(slot).toHaveTextContent("Wrap");
    expect(view.container).toBeEmptyDOMElement();
    view.unmount();
    const bare = render(<host.ViewerToolbar>Wrap</host.ViewerToolbar>);
    expect(bare.container).toBeEmptyDOMElement();
  });
});

describe("ContentsMenu", () => {
  const items = [
    { title: "One", depth: 0, page: 0 },
    { title: "", depth: 1, page: 4 },
    { title: "Deep", depth: 7 },
  ];

  it("lists the outline, marks the place and goes where chosen", () => {
    const go = vi.fn();
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    render(<ContentsMenu outline={{ items, current: 1, go }} />);
    const button = screen.getByRole("button", { name: "Contents" });
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    const menu = screen.getByRole("dialog", { name: "Contents" });
    const rows = menu.querySelectorAll("button.row");
    expect([...rows].map((r) => (r as HTMLElement).style.paddingLeft)).toEqual(["0.5rem", "1.35rem", "4.75rem"]);
    expect(rows[1]).toHaveTextContent("Untitled5");
    expect(rows[1]).toHaveAttribute("aria-current", "location");
    expect(rows[1].querySelector(".contents-sub")).not.toBeNull();
    expect(rows[0].querySelector(".contents-sub")).toBeNull();
    expect(scrolled).toHaveBeenCalledWith({ block: "nearest" });

    fireEvent.click(rows[2]);
    expect(go).toHaveBeenCalledWith(items[2]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes on a press outside the anchor or on Escape, not on a press inside", () => {
    render(<ContentsMenu outline={{ items, go: () => {} }} />);
    const button = screen.getByRole("button", { name: "Contents" });
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole("dialog").querySelector(".section-label")!);
    expect(screen.queryByRole("dialog")).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(button);
    act(() => {
      fireEvent.keyDown(document, { key: "Escape" });
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([[null], [{ items: [], go: () => {} }]])("is disabled without items (%j)", (outline) => {
    render(<ContentsMenu outline={outline} />);
    const button = screen.getByRole("button", { name: "Contents" });
    expect(button).toBeDisabled();
    fireEvent.click(button);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("focus after menus and popovers", () => {
  const { Popover } = host;

  it("the contents menu takes the focus to the current row, answers arrows, Home, End and Enter, and gives it back", async () => {
    const { default: userEvent } = await import("@testing-library/user-event");
    const user = userEvent.setup();
    const go = vi.fn();
    const items = [
      { title: "One", depth: 0 },
      { title: "Two", depth: 1 },
      { title: "Three", depth: 0 },
    ];
    render(<ContentsMenu outline={{ items, current: 1, go }} />);
    const button = screen.getByRole("button", { name: "Contents" });
    const focused = () => document.activeElement?.textContent;
    await user.click(button);
    expect(focused()).toBe("Two");
    const seen: (string | undefined)[] = [];
    for (const key of ["{ArrowDown}", "{ArrowDown}", "{End}", "{Home}", "{ArrowUp}"]) {
      await user.keyboard(key);
      seen.push(focused());
    }
    expect(seen).toEqual(["Three", "One", "Three", "One", "Three"]);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(button);

    await user.click(button);
    await user.keyboard("{Home}{Enter}");
    expect(go).toHaveBeenCalledWith(items[0]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it.each([
    ["a reading page", "page", null],
    ["a viewer that scrolls itself", "page full", "view"],
  ])("with nothing to go back to, Escape hands the focus to the document: %s", async (_, pageClass, expected) => {
    function Frame({ open }: { open: boolean }) {
      return (
        <>
          <div className="pane active">
            <div className={pageClass} tabIndex={-1} data-testid="page">
              <div tabIndex={0} data-testid="view" />
            </div>
          </div>
          <div>
            <Popover open={open} onClose={() => {}} label="Pick">
              <button type="button">Inside</button>
            </Popover>
          </div>
        </>
      );
    }
    const view = render(<Frame open={false} />);
    (document.activeElement as HTMLElement | null)?.blur();
    view.rerender(<Frame open />);
    expect(document.activeElement).toHaveTextContent("Inside");
    view.rerender(<Frame open={false} />);
    expect(document.activeElement).toBe(screen.getByTestId(expected ?? "page"));
  });
});
