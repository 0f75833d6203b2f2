import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../types";
import type { ArchiveEntry, ArchiveKind } from "./entries";

const fake = installFakeShell("main");
const { StatsSinkContext, ToolbarSlotContext, purgeViewState } = await import("../host");
const { ArchiveView } = await import("./ArchiveViewer");
const { default: ArchiveViewer } = await import("./ArchiveViewer");
const { archiveServer } = await import("./serve");

const doc: DocumentInfo = { path: "/home/ann/a.zip", name: "a.zip", ext: "zip", size: 10, modified: 1, isText: false };
const file = (path: string, size = 1, modified?: number): ArchiveEntry => ({ path, size, dir: false, modified });
const folder = (path: string): ArchiveEntry => ({ path, size: 0, dir: true });

let lines: string[] = [];
let slot: HTMLElement;

function show(
  entries: ArchiveEntry[],
  kind: ArchiveKind = "Zip archive",
  read = vi.fn(async (p: string) => new TextEncoder().encode(p)),
) {
  const onOpenPath = vi.fn();
  render(
    <ToolbarSlotContext.Provider value={slot}>
      <StatsSinkContext.Provider value={(_, l) => (lines = l)}>
        <ArchiveView doc={doc} listed={{ kind, entries }} read={read} onOpenPath={onOpenPath} />
      </StatsSinkContext.Provider>
    </ToolbarSlotContext.Provider>,
  );
  return { onOpenPath, read };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const names = () => screen.queryAllByRole("button").filter((b) => b.classList.contains("archive-name"));

beforeEach(() => {
  slot = document.createElement("div");
  document.body.append(slot);
});
afterEach(() => {
  cleanup();
  slot.remove();
  fake.reset();
  purgeViewState(doc.path);
});

describe("opening a member", () => {
  it("saves the member's bytes under its encoded name once, and opens the saved copy", async () => {
    const user = userEvent.setup();
    const saved = deferred<string>();
    fake.answer("save_part", () => saved.promise);
    const { onOpenPath } = show([file("dir/my notes%.txt"), file("dir/other.txt"), folder("dir/sub")]);
    await user.click(screen.getByRole("button", { name: "dir" }));
    await user.click(screen.getByRole("button", { name: "my notes%.txt" }));
    await waitFor(() => expect(fake.callsOf("save_part")).toHaveLength(1));
    const [call] = fake.callsOf("save_part");
    expect(new TextDecoder().decode(call.args as Uint8Array)).toBe("dir/my notes%.txt");
    expect(call.opts).toEqual({ headers: { "x-name": "my%20notes%25.txt" } });

    // Pending: every name button, folders too, is disabled, and clicks do nothing.
    expect(names().every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    await user.click(screen.getByRole("button", { name: "other.txt" }));
    expect(fake.callsOf("save_part")).toHaveLength(1);

    await act(async () => saved.resolve("/run/parts/1-0/my notes%.txt"));
    expect(onOpenPath).toHaveBeenCalledExactlyOnceWith("/run/parts/1-0/my notes%.txt");
    expect(names().some((b) => (b as HTMLButtonElement).disabled)).toBe(false);
  });

  it("a failed save shows the problem and frees the list", async () => {
    const user = userEvent.setup();
    fake.fail("save_part", "Could not save the file. No space left on device (os error 28)");
    const { onOpenPath } = show([file("dir/my notes%.txt")]);
    await user.click(screen.getByRole("button", { name: "dir" }));
    await user.click(screen.getByRole("button", { name: "my notes%.txt" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Could not open my notes%.txt. Could not save the file. No space left on device (os error 28)",
    );
    expect(onOpenPath).not.toHaveBeenCalled();
    expect(names().some((b) => (b as HTMLButtonElement).disabled)).toBe(false);
  });
});

describe("the listing", () => {
  it.each([
    ["a tar with dates", "Tar archive", [file("a.txt", 1, 1700000000)], true],
    ["a zip", "Zip archive", [file("a.txt")], false],
    ["a tar dated at the epoch", "Tar archive", [file("a.txt", 1, 0)], false],
  ] as const)("the Modified column for %s: %s", (_, kind, entries, shown) => {
    show([...entries], kind);
    expect(screen.queryByRole("columnheader", { name: "Modified" }) !== null).toBe(shown);
  });

  it("browses folders through the breadcrumb and Up one folder", async () => {
    const user = userEvent.setup();
    show([file("a/b/c.txt")]);
    const up = within(slot).getByRole("button", { name: "Up one folder" });
    expect(up).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "a" }));
    await user.click(screen.getByRole("button", { name: "b" }));
    const crumbs = within(screen.getByRole("navigation", { name: "Folder" }));
    expect(crumbs.getByRole("button", { name: "b" })).toHaveAttribute("aria-current", "page");
    expect(crumbs.getByRole("button", { name: "a.zip" })).not.toHaveAttribute("aria-current");
    await user.click(up);
    expect(crumbs.getByRole("button", { name: "a" })).toHaveAttribute("aria-current", "page");
    expect(screen.getByRole("button", { name: "b" })).toBeInTheDocument();
  });

  it("counts files and their size, without the junk", () => {
    // The reader has already dropped __MACOSX and .DS_Store members.
    show([file("docs/a.txt", 1)]);
    expect(lines).toEqual(["1 file", "1 bytes unpacked"]);
    expect(screen.getByText("Zip archive. Click a file to open it.")).toBeInTheDocument();
  });

  it("shows bidirectional controls in names and paths as visible marks", () => {
    show([file("dir\u202Eab/invoice\u202Efdp.exe")]);
    expect(names().map((b) => b.textContent)).toEqual(["dir<U+202E>ab"]);
  });

  it("builds only the rows in view of a folder of 100,000 members, and the rest as it scrolls", () => {
    const many = Array.from({ length: 100_000 }, (_, i) => file(`m${i}.txt`));
    const list = () => document.querySelector<HTMLElement>(".archive-list")!;
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(30);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
    try {
      show(many);
      expect(names().length).toBeLessThan(200);
      expect(names()[0].textContent).toBe("m0.txt");
      list().scrollTop = 30 * 50_000;
      act(() => void list().dispatchEvent(new Event("scroll")));
      const shown = names().map((b) => b.textContent);
      expect(shown.length).toBeLessThan(200);
      expect(shown).toContain("m50010.txt");
      // The gaps keep the whole list's height.
      const gaps = [...document.querySelectorAll<HTMLElement>(".archive-gap td")].map((td) =>
        parseInt(td.style.height),
      );
      expect(gaps.reduce((a, b) => a + b, 0) + shown.length * 30).toBe(100_000 * 30);
    } finally {
      vi.restoreAllMocks();
    }
  });

  it("tells an empty archive from an empty folder", async () => {
    show([]);
    expect(screen.getByText("This archive is empty.")).toBeInTheDocument();
    cleanup();
    show([folder("empty")]);
    await userEvent.setup().click(screen.getByRole("button", { name: "empty" }));
    expect(screen.getByText("This folder is empty.")).toBeInTheDocument();
  });
});

describe("the viewer and its worker", () => {
  // Stands in for the archive worker: the real reader, in this thread.
  class FakeWorker {
    static all: FakeWorker[] = [];
    onmessage: ((e: MessageEvent) => void) | null = null;
    onerror: ((e: Event) => void) | null = null;
    terminated = false;
    serve = archiveServer(1024);
    constructor() {
      FakeWorker.all.push(this);
    }
    postMessage(m: Parameters<typeof this.serve>[0]) {
      const { reply } = this.serve(m);
      setTimeout(() => this.onmessage?.({ data: reply } as MessageEvent));
    }
    terminate() {
      this.terminated = true;
    }
  }

  it("shows the reader's failure and ends the worker on unmount", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(new TextEncoder().encode("not an archive"))),
    );
    try {
      const { unmount } = render(<ArchiveViewer doc={doc} zoom={1} onOpenPath={() => {}} />);
      expect(
        await screen.findByText("This archive could not be read. This zip file is damaged.", {}, { timeout: 10_000 }),
      ).toBeInTheDocument();
      unmount();
      expect(FakeWorker.all.length).toBeGreaterThan(0);
      expect(FakeWorker.all.every((w) => w.terminated)).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
