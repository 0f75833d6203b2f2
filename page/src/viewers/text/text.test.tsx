import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const { viewer } = await import("./index");
const { PlainTextView, useTextCounts } = await import("../host/text");
const { StatsSinkContext } = await import("../host");
const { setNumberFormat } = await import("../format");
const { endIdleCountWorker, warmCountWorker } = await import("../host/text/countWorker");

// A stand-in for the count worker: records what it gets, replies on demand.
class FakeWorker {
  static all: FakeWorker[] = [];
  onmessage: ((e: MessageEvent) => void) | null = null;
  onerror: ((e: Event) => void) | null = null;
  posted: unknown[] = [];
  terminated = false;
  constructor(
    readonly url: URL | string,
    readonly options?: WorkerOptions,
  ) {
    FakeWorker.all.push(this);
  }
  postMessage(m: unknown) {
    this.posted.push(m);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: unknown) {
    act(() => this.onmessage?.({ data } as MessageEvent));
  }
  fail() {
    act(() => this.onerror?.(new Event("error")));
  }
}

beforeEach(() => {
  FakeWorker.all = [];
  vi.stubGlobal("Worker", FakeWorker);
});
afterEach(() => {
  endIdleCountWorker();
  vi.unstubAllGlobals();
  fake.reset();
});

describe("useTextCounts", () => {
  it("counts in a module worker kept warm between texts, ending one whose text went away", () => {
    const { result, rerender, unmount } = renderHook(({ text }) => useTextCounts(text), {
      initialProps: { text: undefined as string | undefined },
    });
    expect(FakeWorker.all).toHaveLength(0);
    rerender({ text: "a b" });
    const [first] = FakeWorker.all;
    expect(first.options).toEqual({ type: "module" });
    expect(String(first.url)).toMatch(/count\.worker/);
    expect(first.posted).toEqual(["a b"]);
    first.reply({ words: 2, lines: 1 });
    expect(result.current).toEqual({ words: 2, lines: 1 });
    expect(first.terminated).toBe(false);

    // The idle worker takes the next text; a change while it counts ends it.
    rerender({ text: "a b c" });
    expect(FakeWorker.all).toHaveLength(1);
    expect(first.posted).toEqual(["a b", "a b c"]);
    rerender({ text: "a b c d" });
    expect(first.terminated).toBe(true);
    const [, second] = FakeWorker.all;
    expect(second.posted).toEqual(["a b c d"]);
    first.reply({ words: 3, lines: 1 });
    expect(result.current).toEqual({ words: 2, lines: 1 });
    second.fail();
    expect(second.terminated).toBe(true);
    expect(result.current).toEqual({ words: 2, lines: 1 });

    rerender({ text: "x" });
    unmount();
    expect(FakeWorker.all).toHaveLength(3);
    expect(FakeWorker.all[2].terminated).toBe(true);
  });

  it("keeps one idle worker and starts it ahead of the first text", () => {
    warmCountWorker();
    warmCountWorker();
    expect(FakeWorker.all).toHaveLength(1);
    const a = renderHook(() => useTextCounts("one"));
    const b = renderHook(() => useTextCounts("two"));
    const [warm, other] = FakeWorker.all;
    expect(warm.posted).toEqual(["one"]);
    expect(other.posted).toEqual(["two"]);
    warm.reply({ words: 1, lines: 1 });
    other.reply({ words: 1, lines: 1 });
    expect(warm.terminated).toBe(false);
    expect(other.terminated).toBe(true);
    expect(b.result.current).toEqual({ words: 1, lines: 1 });
    a.unmount();
    b.unmount();
    expect(warm.terminated).toBe(false);
  });
});

describe("PlainTextView", () => {
  it("shows a small text as one text node, never as markup", () => {
    const { container } = render(<PlainTextView text={"<b>hi</b>\n"} />);
    const code = container.querySelector("pre.plain > code")!;
    expect(code.childNodes).toHaveLength(1);
    expect(code.textContent).toBe("<b>hi</b>\n");
  });

  it("keeps only the blocks near the view in the document for a text of one very long line", () => {
    const text = "lorem ipsum ".repeat(800_000);
    const { container } = render(<PlainTextView text={text} />);
    expect(container.querySelector("pre.plain")).toHaveClass("canvas");
    const shown = container.querySelectorAll(".plain-block");
    expect(shown.length).toBeGreaterThan(0);
    expect(shown.length).toBeLessThan(20);
  });

  it("lays a large text out in blocks, the first and last always rendered", () => {
    const text = Array.from({ length: 20000 }, (_, i) => `line ${i} lorem ipsum dolor\n`).join("");
    const { container } = render(<PlainTextView text={text} />);
    const blocks = [...container.querySelectorAll<HTMLElement>("code > .plain-block")];
    expect(blocks.length).toBeGreaterThan(4);
    expect(blocks.map((b) => b.textContent).join("")).toBe(text);
    expect(blocks[0]).not.toHaveClass("skippable");
    expect(blocks.at(-1)).not.toHaveClass("skippable");
    for (const block of blocks.slice(1, -1)) {
      expect(block).toHaveClass("skippable");
      expect(block.style.containIntrinsicSize).toMatch(/^auto \d+px$/);
    }
  });
});

describe("select all in the plain text", () => {
  const keys = (key: string) =>
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true })));

  it.each([
    ["a short text", "alpha\nbeta\n"],
    ["a text in blocks", "lorem ipsum dolor\n".repeat(20000)],
  ])("Ctrl+A in %s marks only the text, and Ctrl+C writes all of it", (_, text) => {
    const { container } = render(<PlainTextView text={text} />);
    document.body.append(Object.assign(document.createElement("p"), { textContent: "OPEN DOCUMENTS" }));
    keys("a");
    expect(container.querySelector("pre.plain")).toHaveClass("all-selected");
    expect(document.getSelection()?.toString() ?? "").toBe("");
    keys("c");
    expect(fake.callsOf("plugin:clipboard-manager|write_text").map((c) => c.args)).toEqual([{ text }]);
  });
});

describe("text viewer", () => {
  const doc: DocumentInfo = {
    path: "/home/ann/Makefile",
    name: "Makefile",
    ext: "",
    size: 12,
    modified: 5,
    isText: true,
  };

  it("shows the text and hands its counts to the status bar", async () => {
    const previous = setNumberFormat(new Intl.NumberFormat("en-US"));
    fake.answer("read_text", "all: build\n");
    const sink = vi.fn();
    const wrap = (node: ReactNode) => <StatsSinkContext.Provider value={sink}>{node}</StatsSinkContext.Provider>;
    const { Component } = viewer;
    render(wrap(<Component doc={doc} zoom={1} onOpenPath={() => {}} />));
    expect(await screen.findByText("all: build")).toBeInTheDocument();
    expect(sink).toHaveBeenLastCalledWith(doc.path, []);
    await waitFor(() => expect(FakeWorker.all).toHaveLength(1));
    FakeWorker.all[0].reply({ words: 1, lines: 1 });
    expect(sink).toHaveBeenLastCalledWith(doc.path, ["1 word", "1 line"]);
    setNumberFormat(previous);
  });

  it("shows the first lines of a long text until the whole text is in", async () => {
    let answer!: (text: string) => void;
    fake.answer("read_text", () => new Promise<string>((resolve) => (answer = resolve)));
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("first line\nsecond li", { status: 206 })),
    );
    const { Component } = viewer;
    const big = { ...doc, path: "/home/ann/big.log", size: 3 * 1024 * 1024 };
    render(<Component doc={big} zoom={1} onOpenPath={() => {}} />);
    expect(await screen.findByText("first line")).toBeInTheDocument();
    // The head is not counted.
    expect(FakeWorker.all.flatMap((w) => w.posted)).toEqual([]);
    act(() => answer("first line\nsecond line\nthird line\n"));
    expect(await screen.findByText(/third line/)).toBeInTheDocument();
  });

  it("shows a refusal of the shell as the viewer's message", async () => {
    fake.fail("read_text", "This file does not look like text.");
    fake.answer("track", null);
    const { Component } = viewer;
    render(<Component doc={doc} zoom={1} onOpenPath={() => {}} />);
    expect(await screen.findByRole("alert")).toHaveTextContent("This file does not look like text.");
  });
});
