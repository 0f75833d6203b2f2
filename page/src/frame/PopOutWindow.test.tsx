import { act, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";
import type { DocumentInfo, ViewerDescriptor, ViewerProps } from "../viewers/types";

// A viewer that shows its zoom and has a link into another document.
vi.mock("../viewers/registry", () => {
  const stub: ViewerDescriptor = {
    id: "stub",
    label: "Stub",
    extensions: ["txt"],
    layout: "reading",
    Component: ({ zoom, onOpenPath }: ViewerProps) => (
      <div>
        <output aria-label="zoom">{zoom}</output>
        <button type="button" onClick={() => onOpenPath("/d/linked.md")}>
          Linked
        </button>
      </div>
    ),
  };
  return { viewers: [stub], viewerFor: () => stub };
});

const fake = installFakeShell("pop-1");
const { PopOutWindow } = await import("./PopOutWindow");

const notes: DocumentInfo = { path: "/d/notes.txt", name: "notes.txt", ext: "txt", size: 4, modified: 1, isText: true };
const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

async function mount(key: string | null = JSON.stringify("/d/notes.txt")) {
  if (key !== null) localStorage.setItem("preview.pop.pop-1", key);
  render(
    <StrictMode>
      <PopOutWindow />
    </StrictMode>,
  );
  await settle();
}

const banner = () => screen.queryByRole("alert");
const button = (name: string) => screen.getByRole("button", { name });
const click = (name: string) => act(async () => button(name).click());

beforeEach(() => {
  fake.reset();
  fake.answer("stat_document", notes);
  fake.answer("document_modified", 1);
  fake.answer("plugin:window|set_title", null);
  fake.answer("plugin:window|close", null);
});

describe("the pop-out window at its start", () => {
  it.each([
    ["absent", null],
    ["a number", "5"],
    ["not JSON", "/d/notes.txt"],
  ])("with the hand-over key %s shows the lost document and asks nothing", async (_, key) => {
    await mount(key);
    expect(banner()).toHaveTextContent("This window lost its document.");
    expect(screen.queryByRole("button", { name: "Dismiss" })).toBeNull();
    expect(document.querySelector(".pop .title")).toHaveTextContent("Kelvara");
    expect(document.querySelector(".panes")).toBeEmptyDOMElement();
    expect(fake.callsOf("stat_document")).toEqual([]);
  });

  it("shows the handed-over document in one pane and names the window after it", async () => {
    await mount();
    expect(fake.callsOf("stat_document")[0].args).toEqual({ path: "/d/notes.txt" });
    expect(document.querySelector(".pop .title")).toHaveTextContent("notes.txt");
    expect(fake.callsOf("plugin:window|set_title").at(-1)?.args).toEqual({ value: "notes.txt" });
    expect(document.querySelectorAll(".pane")).toHaveLength(1);
    expect(button("Bigger (Ctrl++)")).toBeInTheDocument();
    expect(banner()).toBeNull();
    // The key stays: a reload of this window finds it again.
    expect(localStorage.getItem("preview.pop.pop-1")).toBe(JSON.stringify("/d/notes.txt"));
  });

  it("shows a failed stat_document on the banner, with no pane", async () => {
    fake.fail("stat_document", "gone");
    await mount();
    expect(banner()).toHaveTextContent(/^gone$/);
    expect(document.querySelector(".pane")).toBeNull();
  });
});

describe("the pop-out window's keys", () => {
  const press = (init: KeyboardEventInit) => {
    const e = new KeyboardEvent("keydown", { ...init, cancelable: true });
    act(() => void window.dispatchEvent(e));
    return e.defaultPrevented;
  };
  const zoom = () => Number(screen.getByRole("status", { name: "zoom" }).textContent);

  it.each<[string, KeyboardEventInit, number, number, boolean]>([
    ["Ctrl+=", { key: "=", ctrlKey: true }, 1, 1.15, true],
    ['Ctrl+Shift+"+"', { key: "+", ctrlKey: true, shiftKey: true }, 1, 1.15, true],
    ["Ctrl+-", { key: "-", ctrlKey: true }, 1, 0.85, true],
    ["Ctrl+0", { key: "0", ctrlKey: true }, 1.5, 1, true],
    ["Ctrl+O", { key: "o", ctrlKey: true }, 1, 1, false],
    ["Ctrl+K", { key: "k", ctrlKey: true }, 1, 1, false],
    ["Ctrl+\\", { key: "\\", ctrlKey: true }, 1, 1, false],
    ["Ctrl+Alt+=", { key: "=", ctrlKey: true, altKey: true }, 1, 1, false],
  ])("%s from zoom %s gives %s (prevented: %s)", async (_, init, from, after, prevented) => {
    localStorage.setItem("preview.zoom", JSON.stringify(from));
    await mount();
    expect(zoom()).toBe(from);
    expect(press(init)).toBe(prevented);
    expect(zoom()).toBe(after);
    await settle();
    expect(localStorage.getItem("preview.zoom")).toBe(JSON.stringify(from));
  });
});

describe("the pop-out window's buttons", () => {
  it("keeps on top only when the shell agrees", async () => {
    fake.answer("plugin:window|set_always_on_top", null);
    await mount();
    await click("Keep on Top");
    expect(fake.callsOf("plugin:window|set_always_on_top")[0].args).toEqual({ value: true });
    expect(button("Stop Keeping on Top")).toHaveAttribute("aria-pressed", "true");

    fake.fail("plugin:window|set_always_on_top", "This desktop cannot keep a window on top.");
    await click("Stop Keeping on Top");
    expect(banner()).toHaveTextContent("This desktop cannot keep a window on top.");
    expect(button("Stop Keeping on Top")).toHaveAttribute("aria-pressed", "true");
  });

  it("closes after the main window has taken the document, not before", async () => {
    const sent = deferred<number>();
    fake.answer("plugin:event|emit_to", () => sent.promise);
    await mount();
    await click("Move to Main Window");
    expect(fake.callsOf("plugin:event|emit_to")[0].args).toEqual({
      target: "main",
      event: "open-paths",
      payload: ["/d/notes.txt"],
    });
    expect(fake.callsOf("plugin:window|close")).toHaveLength(0);
    await act(async () => sent.resolve(1));
    await settle();
    expect(fake.callsOf("plugin:window|close")).toHaveLength(1);
  });

  it("stays open with a banner when the main window does not take it", async () => {
    fake.fail("plugin:event|emit_to", 'No window is labelled "main".');
    await mount();
    await click("Move to Main Window");
    await settle();
    expect(banner()).toHaveTextContent('Could not move notes.txt to the main window: No window is labelled "main".');
    expect(fake.callsOf("plugin:window|close")).toHaveLength(0);
  });

  it("without a document, Move to Main Window only closes", async () => {
    await mount(null);
    await click("Move to Main Window");
    expect(fake.callsOf("plugin:event|emit_to")).toHaveLength(0);
    expect(fake.callsOf("plugin:window|close")).toHaveLength(1);
  });

  it("sends a path opened from the viewer to the main window and stays open", async () => {
    fake.answer("plugin:event|emit_to", 1);
    await mount();
    await click("Linked");
    await settle();
    expect(fake.callsOf("plugin:event|emit_to")[0].args).toMatchObject({ payload: ["/d/linked.md"] });
    expect(banner()).toBeNull();

    fake.fail("plugin:event|emit_to", 'The window "main" did not take the event "open-paths".');
    await click("Linked");
    await settle();
    expect(banner()).toHaveTextContent(
      'Could not open linked.md in the main window: The window "main" did not take the event "open-paths".',
    );
    expect(fake.callsOf("plugin:window|close")).toHaveLength(0);
  });
});
