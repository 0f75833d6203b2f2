import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const { viewer } = await import("./index");
const { CodeView } = await import("./CodeView");
const { StatsSinkContext, ToolbarSlotContext } = await import("../host");
const { toWire } = await import("./jsonParts");

// Stands in for both the count and the colouring worker.
class FakeWorker {
  static all: FakeWorker[] = [];
  // The page-wide highlighter keeps its worker from test to test.
  static colour: FakeWorker | undefined;
  static lineJobs: any[] = [];
  onmessage: ((e: MessageEvent) => void) | null = null;
  onerror: ((e: Event) => void) | null = null;
  posted: any[] = [];
  constructor(readonly url: URL | string) {
    FakeWorker.all.push(this);
    if (String(url).includes("code-colour")) FakeWorker.colour = this;
  }
  postMessage(m: unknown) {
    this.posted.push(m);
    if ((m as { type?: string }).type === "lines") FakeWorker.lineJobs.push(m);
  }
  terminate() {}
  reply(data: unknown) {
    act(() => this.onmessage?.({ data } as MessageEvent));
  }
}
const colourWorker = () => FakeWorker.colour!;
const jobs = () => FakeWorker.lineJobs;
const turn = () => act(() => new Promise((resolve) => setTimeout(resolve, 10)));
const setScheme = (scheme: string) => act(async () => document.documentElement.setAttribute("data-theme", scheme));
const marked = (id: number, from: number, count: number) =>
  Array.from({ length: count }, (_, i) => `<div class="code-line" data-n="${from + i + 1}"><b>job${id}</b></div>`);

beforeEach(() => {
  FakeWorker.all = [];
  FakeWorker.lineJobs = [];
  vi.stubGlobal("Worker", FakeWorker);
  document.documentElement.setAttribute("data-theme", "light");
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  fake.reset();
});

// Generous limits: these render thousands of lines in jsdom on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

// Lines go in by slices of a few milliseconds each; a busy machine needs longer.
const SLICES = { timeout: 30_000 };

describe("select all in the code view", () => {
  it("Ctrl+A marks the whole code without a DOM range; Ctrl+C writes the whole text", async () => {
    const text = Array.from({ length: 3000 }, (_, i) => `let a${i} = ${i};`).join("\n") + "\n";
    const { container } = render(<CodeView text={text} wrap={false} />);
    const keys = (key: string) =>
      act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true })));
    keys("a");
    expect(container.querySelector(".code-view")).toHaveClass("code-all-selected");
    expect(document.getSelection()?.rangeCount ?? 0).toBe(0);
    keys("c");
    expect(fake.callsOf("plugin:clipboard-manager|write_text").map((c) => c.args)).toEqual([{ text }]);
    act(() => void window.dispatchEvent(new PointerEvent("pointerdown")));
    expect(container.querySelector(".code-view")).not.toHaveClass("code-all-selected");
  });
});

describe("the code viewer's early prepare", () => {
  it.each([
    ["a source under the colouring limit (it does)", "hpp", 900_000, true],
    ["a source over the limit", "hpp", 2_000_000, false],
    ["a .json file, which opens as a tree", "json", 100, false],
    ["a file without a grammar", "xyz", 100, false],
  ])("asks the colouring worker for the grammar only for %s", async (_, ext, size, asked) => {
    const before = FakeWorker.colour?.posted.length ?? 0;
    viewer.prepare!({ path: `/f.${ext}`, name: `f.${ext}`, ext, size, isText: true } as DocumentInfo);
    const prepares = (FakeWorker.colour?.posted ?? []).slice(before).filter((m) => m.type === "prepare");
    expect(prepares).toEqual(asked ? [{ type: "prepare", language: "cpp", scheme: "light" }] : []);
  });

  it("hands the first lines, read straight from the file, to the colouring worker", async () => {
    const head = Array.from({ length: 150 }, (_, i) => `int v${i} = ${i};`).join("\r\n") + "\r\nint cut";
    const ranges: (string | null)[] = [];
    vi.stubGlobal("fetch", async (_url: string, init: RequestInit) => {
      ranges.push(new Headers(init.headers).get("Range"));
      return new Response(head, { status: 206 });
    });
    const before = FakeWorker.colour?.posted.length ?? 0;
    viewer.prepare!({ path: "/head.hpp", name: "head.hpp", ext: "hpp", size: 90_000, isText: true } as DocumentInfo);
    await waitFor(() =>
      expect(
        colourWorker()
          .posted.slice(before)
          .some((m) => m.type === "head"),
      ).toBe(true),
    );
    const heads = colourWorker()
      .posted.slice(before)
      .filter((m) => m.type === "head");
    // The first slice's lines, their line ends taken off.
    const lines = Array.from({ length: 100 }, (_, i) => `int v${i} = ${i};`);
    expect(heads).toEqual([{ type: "head", language: "cpp", scheme: "light", lines }]);
    expect(ranges).toEqual(["bytes=0-32767"]);
  });

  it("reads a short source's text so the viewer shows it at its first render; a long one is not waited for", async () => {
    fake.answer("read_text", "int early = 1;\n");
    const doc = { path: "/early.hpp", name: "early.hpp", ext: "hpp", size: 15, modified: 3, isText: true };
    await viewer.prepare!(doc);
    const { default: CodeViewer } = await import("./CodeViewer");
    render(<CodeViewer doc={doc} zoom={1} onOpenPath={() => {}} />);
    expect(document.querySelector(".code-view")).toHaveTextContent("int early = 1;");
    expect(viewer.prepare!({ ...doc, path: "/long.hpp", size: 5_000_000 })).toBeUndefined();
  });
});

describe("colouring in the code view", () => {
  const text = Array.from({ length: 1200 }, (_, i) => `let a${i} = ${i};`).join("\n");

  it("swaps in only blocks of the current job and scheme", { timeout: 60_000 }, async () => {
    const { container } = render(<CodeView text={text} lang="typescript" wrap={false} />);
    const firstBlock = () => container.querySelector('[data-block="0"]')!;
    await waitFor(() => expect(jobs()).toHaveLength(1));
    const [one] = jobs();
    expect(one).toMatchObject({ language: "typescript", scheme: "light" });
    colourWorker().reply({ type: "slice", id: one.id, from: 0, html: marked(one.id, 0, 500) });
    colourWorker().reply({ type: "slice", id: one.id, from: 500, html: marked(one.id, 500, 500) });
    await waitFor(() => expect(firstBlock().querySelectorAll("b")).toHaveLength(1000), SLICES);

    // A new scheme shows plain lines at once and cancels the running job.
    await setScheme("dark");
    expect(firstBlock().querySelector("b")).toBeNull();
    expect(colourWorker().posted).toContainEqual({ type: "cancel", id: one.id });
    await waitFor(() => expect(jobs()).toHaveLength(2));
    const two = jobs()[1];
    expect(two.scheme).toBe("dark");
    // A late answer of the old job changes nothing.
    colourWorker().reply({ type: "slice", id: one.id, from: 1000, html: marked(one.id, 1000, 200) });
    colourWorker().reply({ type: "slice", id: one.id, from: 0, html: marked(one.id, 0, 500) });
    await turn();
    expect(container.querySelector("b")).toBeNull();

    // A block that is ready when the scheme changes again is not swapped in.
    colourWorker().reply({ type: "slice", id: two.id, from: 0, html: marked(two.id, 0, 500) });
    colourWorker().reply({ type: "slice", id: two.id, from: 500, html: marked(two.id, 500, 500) });
    await setScheme("light");
    await turn();
    expect(container.textContent).not.toMatch(/job2/);
    expect(container.querySelectorAll(".code-line")).toHaveLength(1200);
  });

  it("keeps the plain lines and only warns when the worker fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const before = jobs().length;
    const { container } = render(<CodeView text={"<x>\ny"} lang="typescript" wrap={false} />);
    await waitFor(() => expect(jobs()).toHaveLength(before + 1));
    act(() => colourWorker().onerror?.(new Event("error")));
    await turn();
    expect(warn).toHaveBeenCalledWith("Could not colour the code", expect.any(Error));
    expect(container.querySelector(".code-lines")!.innerHTML).toBe(
      '<div class="code-block code-skippable" data-block="0" style="contain-intrinsic-size: auto calc(2 * var(--code-line));">' +
        '<div class="code-line" data-n="1"><span class="code-src">&lt;x&gt;</span></div>' +
        '<div class="code-line" data-n="2"><span class="code-src">y</span></div></div>',
    );
    warn.mockRestore();
  });

  it("shows a very long line cut into rows that stay plain, and colours the lines after it", async () => {
    const long = "q".repeat(12_000);
    const { container } = render(
      <CodeView text={`let a = 1;\n${long}\nlet b = 2;\n`} lang="typescript" wrap={false} />,
    );
    await waitFor(() => expect(container.querySelectorAll(".code-line")).toHaveLength(5));
    const job = jobs().at(-1);
    expect(job.lines).toEqual(["let a = 1;", long, "let b = 2;"]);
    colourWorker().reply({ type: "slice", id: job.id, from: 0, html: marked(job.id, 0, 3) });
    await waitFor(() => expect(container.querySelectorAll("b")).toHaveLength(2), SLICES);
    const rows = [...container.querySelectorAll<HTMLElement>(".code-line")];
    expect(
      rows.map((row) => [row.dataset.n ?? "", row.classList.contains("code-cont"), row.textContent!.length]),
    ).toEqual([
      ["1", false, 4],
      ["2", false, 5000],
      ["", true, 5000],
      ["", true, 2000],
      ["3", false, 4],
    ]);
    expect(
      rows
        .slice(1, 4)
        .map((row) => row.textContent)
        .join(""),
    ).toBe(long);
  });

  it("copies a selection across the rows of a cut line without breaks that are not in the file", async () => {
    const long = Array.from({ length: 1200 }, (_, i) => `w${i}`.padEnd(10, ".")).join("");
    const { container } = render(<CodeView text={`a = 1\n${long}\nb = 2\n`} wrap={false} />);
    await waitFor(() => expect(container.querySelectorAll(".code-line")).toHaveLength(5));
    const src = [...container.querySelectorAll(".code-src")];
    const range = document.createRange();
    range.setStart(src[1].firstChild!, 4990);
    range.setEnd(src[4].firstChild!, 3);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    const data = new Map<string, string>();
    const clipboardData = { setData: (type: string, value: string) => data.set(type, value) };
    fireEvent.copy(container.querySelector(".code-view")!, { clipboardData });
    expect(data.get("text/plain")).toBe(`${long.slice(4990)}\nb =`);
    document.getSelection()!.removeAllRanges();
  });

  it.each([
    [1_048_576, "typescript", false, true],
    [1_048_577, "typescript", true, false],
    [1_048_577, undefined, false, false],
  ])("a text of %i characters in %s: note %s, coloured %s", async (size, lang, note, coloured) => {
    const big = ("x".repeat(999) + "\n").repeat(Math.ceil(size / 1000)).slice(0, size);
    const before = jobs().length;
    render(<CodeView text={big} lang={lang} wrap={false} />);
    await turn();
    expect(screen.queryByText("This file is large, so it is shown without colours.") !== null).toBe(note);
    expect(jobs().length - before).toBe(coloured ? 1 : 0);
  });
});

describe("a file of more than 5,000 lines", () => {
  // As in the page's styles: the view scrolls sideways, so its overflow-y computes to auto too.
  let style: HTMLStyleElement;
  let page: HTMLDivElement;
  let observers: { root: Element | null; callback: IntersectionObserverCallback }[];
  beforeEach(() => {
    style = document.head.appendChild(document.createElement("style"));
    style.textContent = ".code-view { overflow-x: auto; overflow-y: auto } .page { overflow-y: auto }";
    page = document.body.appendChild(document.createElement("div"));
    page.className = "page";
    Object.defineProperty(page, "scrollHeight", { value: 1_000_000 });
    Object.defineProperty(page, "clientHeight", { value: 600 });
    observers = [];
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(callback: IntersectionObserverCallback, options: IntersectionObserverInit) {
          observers.push({ root: (options.root as Element) ?? null, callback });
        }
        observe() {}
        disconnect() {}
      },
    );
  });
  afterEach(() => {
    style.remove();
    page.remove();
  });
  const text = Array.from({ length: 6_001 }, (_, i) => `line ${i}`).join("\n");
  const view = (lang?: string) => {
    const { container } = render(<CodeView text={text} lang={lang} wrap={false} />, { container: page });
    const block = (n: number) => container.querySelector(`[data-block="${n}"]`)!;
    const near = (shown: number[], hidden: number[]) =>
      act(() =>
        observers[0].callback(
          [
            ...hidden.map((n) => ({ target: block(n), isIntersecting: false })),
            ...shown.map((n) => ({ target: block(n), isIntersecting: true })),
          ] as never,
          {} as IntersectionObserver,
        ),
      );
    return { container, block, near };
  };

  it("holds lines only in the blocks near the view of the box that scrolls", async () => {
    const { container, block, near } = view();
    await waitFor(() => expect(observers).toHaveLength(1));
    expect(observers[0].root).toBe(page);
    near([4], [0]);
    // Blocks of 100 lines here: a block is about two screens.
    expect(block(4).querySelectorAll(".code-line")).toHaveLength(100);
    expect(block(4).querySelector(".code-line")!.getAttribute("data-n")).toBe("401");
    expect(container.querySelectorAll(".code-line")).toHaveLength(100);
  });

  it("keeps the lines near the view while the view is hidden", async () => {
    const { block, near } = view();
    await waitFor(() => expect(observers).toHaveLength(1));
    near([3], [0]);
    // Hidden, every block reports out of view.
    near([], [3, 4]);
    expect(block(3).querySelectorAll(".code-line")).toHaveLength(100);
    near([5], [3]);
    expect(block(3).querySelectorAll(".code-line")).toHaveLength(0);
    expect(block(5).querySelectorAll(".code-line")).toHaveLength(100);
  });

  it("colours the lines up to the view, and further as the view moves on", async () => {
    const before = jobs().length;
    const { near } = view("typescript");
    await waitFor(() => expect(jobs()).toHaveLength(before + 1));
    const job = jobs()[before];
    // The first screen asks for no more lines than the first slice brings.
    expect(job.upTo).toBe(100);
    near([3], [0]);
    expect(colourWorker().posted).toContainEqual({ type: "reach", id: job.id, upTo: 400 });
    // Back at the top the reach stays where it was.
    const told = colourWorker().posted.length;
    near([0], [3]);
    expect(
      colourWorker()
        .posted.slice(told)
        .filter((m) => m.type === "reach"),
    ).toEqual([]);
  });

  it("copies a selection from the source, over blocks that hold no lines, and keeps its start in the page", async () => {
    const { block, near } = view();
    await waitFor(() => expect(observers).toHaveLength(1));
    near([0, 2], []);
    const src = (b: number, i: number) => block(b).querySelectorAll(".code-src")[i].firstChild!;
    const range = document.createRange();
    range.setStart(src(0, 98), 2);
    range.setEnd(src(2, 1), 4);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    // Block 0 scrolls away while the selection starts in it: it keeps its lines.
    near([2], [0]);
    expect(block(0).querySelectorAll(".code-line")).toHaveLength(100);
    expect(block(1).querySelectorAll(".code-line")).toHaveLength(0);
    const data = new Map<string, string>();
    const clipboardData = { setData: (type: string, value: string) => data.set(type, value) };
    fireEvent.copy(page.querySelector(".code-view")!, { clipboardData });
    const lines = text.split("\n");
    expect(data.get("text/plain")).toBe(
      [lines[98].slice(2), ...lines.slice(99, 201), lines[201].slice(0, 4)].join("\n"),
    );
    document.getSelection()!.removeAllRanges();
  });
});

describe("blocks away from the view", () => {
  const text = Array.from({ length: 3000 }, (_, i) => `let a${i} = ${i};`).join("\n");
  const lines = (container: HTMLElement, n: number) =>
    container.querySelectorAll(`[data-block="${n}"] .code-line`).length;
  beforeEach(() =>
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        observe() {}
        disconnect() {}
      },
    ),
  );

  it("get plain lines after the first block when there is nothing to colour", async () => {
    const { container } = render(<CodeView text={text} wrap={false} />);
    expect(lines(container, 0)).toBe(1000);
    expect(lines(container, 2)).toBe(0);
    expect(container.querySelector('[data-block="2"]')!.getAttribute("style")).toBe(
      "contain-intrinsic-size: auto calc(1000 * var(--code-line));",
    );
    await waitFor(() => expect(container.querySelectorAll(".code-line")).toHaveLength(3000), SLICES);
    expect(container.querySelector('[data-block="2"] .code-line')!.getAttribute("data-n")).toBe("2001");
  });

  it("wait for colours while they come, and take them as soon as they do", async () => {
    const before = jobs().length;
    const { container } = render(<CodeView text={text} lang="typescript" wrap={false} />);
    await waitFor(() => expect(jobs()).toHaveLength(before + 1));
    const job = jobs()[before];
    await turn();
    expect(lines(container, 1)).toBe(0);
    for (let from = 0; from < 3000; from += 500) {
      colourWorker().reply({ type: "slice", id: job.id, from, html: marked(job.id, from, 500) });
    }
    // The first colours go in on the next turn, not after a wait for more.
    await turn();
    expect(container.querySelectorAll("b").length).toBeGreaterThan(0);
    await waitFor(() => expect(container.querySelectorAll("b")).toHaveLength(3000), SLICES);
    expect([...container.querySelectorAll(".code-line")].map((line) => line.getAttribute("data-n"))).toEqual(
      Array.from({ length: 3000 }, (_, i) => String(i + 1)),
    );
  });
});

describe("code viewer", () => {
  const open = (name: string, text: string) => {
    const ext = name.split(".").pop()!;
    const doc: DocumentInfo = { path: `/home/ann/${name}`, name, ext, size: text.length, modified: 1, isText: true };
    fake.answer("read_text", text);
    const { Component } = viewer;
    const slot = document.body.appendChild(document.createElement("div"));
    return render(
      <ToolbarSlotContext.Provider value={slot}>
        <Component doc={doc} zoom={1} onOpenPath={() => {}} />
      </ToolbarSlotContext.Provider>,
    );
  };

  it("pages a long array in the tree, 200 children at a time", async () => {
    open("items.json", JSON.stringify(Array.from({ length: 450 }, (_, i) => i)));
    const more = await screen.findByRole("button", { name: "Show 200 more of 250" }, { timeout: 10_000 });
    expect(document.querySelectorAll(".code-json-index")).toHaveLength(200);
    expect(screen.getByText("450 items")).toBeInTheDocument();
    fireEvent.click(more);
    fireEvent.click(screen.getByRole("button", { name: "Show 50 more of 50" }));
    expect(document.querySelectorAll(".code-json-index")).toHaveLength(450);
    expect(document.querySelector(".code-json-more")).toBeNull();
  });

  it("folds and unfolds a branch; nodes below the second level start folded", async () => {
    open("nested.json", '{"a":{"b":{"c":1}},"e":[],"l":[[1]]}');
    const folds = (await screen.findAllByRole("button", { name: /^Fold/ }, { timeout: 10_000 })).filter(
      (b) => !b.hasAttribute("disabled"),
    );
    // Each fold button is named after its key; the empty "e" has no caret to press.
    expect(folds.map((b) => b.getAttribute("aria-label"))).toEqual(["Fold root", 'Fold "a"', 'Fold "l"']);
    expect(screen.getAllByRole("button", { name: /^Unfold/ }).map((b) => b.getAttribute("aria-label"))).toEqual([
      'Unfold "b"',
      "Unfold item 0",
    ]);
    expect(screen.queryByText('"c"')).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: 'Unfold "b"' }));
    expect(screen.getByText('"c"')).toBeInTheDocument();
    fireEvent.click(folds[0]);
    expect(screen.queryByText('"a"')).toBeNull();
  });

  it("shows invalid JSON as text and says why in the Tree choice", async () => {
    open("bad.json", '{"a": 1,}');
    await waitFor(() => expect(document.querySelector(".code-view")).not.toBeNull(), { timeout: 10_000 });
    const tree = screen.getByRole("radio", { name: "Tree" });
    expect(tree).toBeDisabled();
    expect(tree.closest("label")).toHaveClass("code-disabled");
    expect(tree.closest("label")!.getAttribute("data-tooltip")).toMatch(/^Not valid JSON: ./);
  });

  it("takes a long JSON's line count from the worker that parses it: the text is posted once", async () => {
    const text = `[${Array.from({ length: 400_000 }, (_, i) => i).join(",\n")}]`;
    const doc: DocumentInfo = {
      path: "/home/ann/long.json",
      name: "long.json",
      ext: "json",
      size: text.length,
      modified: 1,
      isText: true,
    };
    fake.answer("read_text", text);
    const stats = vi.fn();
    const { Component } = viewer;
    render(
      <StatsSinkContext.Provider value={stats}>
        <ToolbarSlotContext.Provider value={document.body.appendChild(document.createElement("div"))}>
          <Component doc={doc} zoom={1} onOpenPath={() => {}} />
        </ToolbarSlotContext.Provider>
      </StatsSinkContext.Provider>,
    );
    const parser = () => FakeWorker.all.find((w) => String(w.url).includes("json.worker"));
    await waitFor(() => expect(parser()?.posted.length).toBe(1), { timeout: 10_000 });
    // The bare string: the engine copies one inside an object much more slowly.
    expect(parser()!.posted[0] === text).toBe(true);
    parser()!.reply({ ok: true, root: toWire([1, 2], [], 0), lines: 400_000 });
    await waitFor(() => expect(stats).toHaveBeenLastCalledWith(doc.path, ["400,000 lines"]));
    expect(FakeWorker.all.filter((w) => String(w.url).includes("count"))).toEqual([]);
  });

  it("offers no tree for .jsonc", async () => {
    open("settings.jsonc", '{"a": 1}');
    await waitFor(() => expect(document.querySelector(".code-view")).not.toBeNull(), { timeout: 10_000 });
    expect(screen.queryByRole("radio", { name: "Tree" })).toBeNull();
    // The focusable view is named after the document.
    expect(screen.getByRole("document", { name: "settings.jsonc" })).toHaveClass("code-view");
  });
});
