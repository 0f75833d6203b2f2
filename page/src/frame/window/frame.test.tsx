import { act, render, screen } from "@testing-library/react";
import { StrictMode, useLayoutEffect } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";
import { fileName } from "./fileName";
import { shortcutFor } from "./shortcuts";

const fake = installFakeShell();
const { App } = await import("../App");
const { openReport } = await import("../../reports");

const MISSING = "Could not open the file. No such file or directory (os error 2)";
let queue: string[] = [];

// Binary files no viewer claims, so the panes show "Can't show this yet".
function shell() {
  fake.reset();
  queue = [];
  fake.answer("take_opened_files", () => queue.splice(0));
  fake.answer("stat_document", (args: unknown) => {
    const { path } = args as { path: string };
    if (path.includes("bad")) throw MISSING;
    const doc: DocumentInfo = { path, name: fileName(path), ext: "bin", size: 4, modified: 1, isText: false };
    return doc;
  });
  fake.answer("document_modified", 1);
  fake.answer("plugin:window|set_title", null);
  fake.answer("plugin:window|set_theme", null);
  fake.answer("plugin:dialog|open", null);
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
const statted = () => fake.callsOf("stat_document").map((c) => (c.args as { path: string }).path);

beforeEach(shell);

describe("the frame's mount work", () => {
  it("takes the opened files at mount and on every files-opened, each path once under StrictMode", async () => {
    queue = ["/f/a.bin", "/f/b.bin"];
    const view = render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await settle();
    expect(statted()).toEqual(["/f/a.bin", "/f/b.bin"]);
    expect(document.querySelector(".title")).toHaveTextContent("a.bin");
    expect(fake.callsOf("plugin:window|set_title").at(-1)?.args).toEqual({ value: "a.bin" });

    queue = ["/f/c.bin"];
    await act(async () => void fake.emit("files-opened", null));
    await settle();
    expect(statted()).toEqual(["/f/a.bin", "/f/b.bin", "/f/c.bin"]);
    expect(document.querySelector(".title")).toHaveTextContent("c.bin");

    view.unmount();
    expect([fake.emit("files-opened", null), fake.emit("drag-drop", { kind: "leave" })]).toEqual([0, 0]);
  });

  it("shows what a drag can open and opens a drop, keeping a failure of the same drop on the banner", async () => {
    render(<App />);
    await settle();
    await act(async () => void fake.emit("drag-drop", { kind: "enter", paths: ["/f/a.txt"] }));
    expect(screen.getByRole("heading", { name: "Let go to open it" })).toBeInTheDocument();
    await act(
      async () => void fake.emit("drag-drop", { kind: "drop", paths: ["/f/bad.txt", "/f/ok.bin", "/f/ok2.bin"] }),
    );
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent(`bad.txt: ${MISSING}`);
    expect(screen.getByRole("heading", { name: "Can't show this yet" })).toBeInTheDocument();
    expect(document.querySelector(".title")).toHaveTextContent("ok.bin");
  });
  it("shows the usage-stats notice known before the mount in its first render, asking the shell no second time", async () => {
    const status = { available: true, on: false, notice_seen: false, existing: true };
    let renderedWith: boolean | null = null;
    // Its layout effect runs at the first commit, before anything the frame's effects set.
    function Probe() {
      useLayoutEffect(() => {
        renderedWith ??= document.querySelector(".banner") !== null;
      }, []);
      return null;
    }
    render(
      <>
        <App telemetry={{ asked: Promise.resolve(status), status }} />
        <Probe />
      </>,
    );
    expect(renderedWith).toBe(true);
    await settle();
    expect(screen.getByRole("status")).toHaveTextContent("Help improve Kelvara");
    expect(fake.callsOf("telemetry_start")).toEqual([]);
  });
});

describe("the frame's smaller duties", () => {
  it("applies the start options: their files open like launch paths", async () => {
    fake.answer("dev_start", { files: ["/f/dev.bin"], look: null, background: false, crash: [], review: null });
    render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await settle();
    expect(fake.callsOf("dev_start")).toHaveLength(1);
    expect(statted()).toEqual(["/f/dev.bin"]);
    expect(document.querySelector(".title")).toHaveTextContent("dev.bin");
  });

  it("tells the report a document no viewer claims by the page it shows", async () => {
    fake.answer("support_config", { key: "k", host: "http://127.0.0.1:9" });
    fake.answer("support_details", { arch: "x86_64" });
    fake.answer("plugin:app|version", "0.2.1");
    queue = ["/f/x.bin"];
    render(<App />);
    await settle();
    await act(async () => openReport());
    await settle();
    expect(screen.getByText("Can't show this yet (.bin)")).toBeInTheDocument();
  });
});

describe("handing a document to another program", () => {
  it.each([
    ["Open in Default App", "plugin:opener|open_path"],
    ["Show in Files", "plugin:opener|reveal_item_in_dir"],
    ["Open in default app", "plugin:opener|open_path"],
    ["Show in folder", "plugin:opener|reveal_item_in_dir"],
  ])("%s: a failure shows on the banner with the shell's text", async (label, cmd) => {
    fake.fail(cmd, "Failed to find default application for content type 'application/octet-stream'");
    queue = ["/f/x.bin"];
    render(<App />);
    await settle();
    await act(async () => screen.getByRole("button", { name: label }).click());
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "x.bin: Failed to find default application for content type 'application/octet-stream'",
    );
  });
});

describe("a drag without local files", () => {
  it("leaves the drop zone idle, and a name the shell could not read fails on the banner", async () => {
    fake.answer("stat_document", () => {
      throw "Could not open the file. No such file or directory (os error 2)";
    });
    render(<App />);
    await settle();
    await act(async () => void fake.emit("drag-drop", { kind: "enter", paths: [] }));
    expect(screen.getByRole("heading", { name: "Drop any document" })).toBeInTheDocument();
    expect(document.querySelector(".dropzone.nope, .dropzone.active")).toBeNull();
    await act(async () => void fake.emit("drag-drop", { kind: "drop", paths: [] }));
    await settle();
    expect(statted()).toEqual([]);
    expect(screen.queryByRole("alert")).toBeNull();

    await act(async () => void fake.emit("drag-drop", { kind: "drop", paths: ["/f/caf\uFFFD.txt"] }));
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("caf\uFFFD.txt: Could not open the file.");
  });
});

describe("focus after the command menu", () => {
  it("goes back to what had it, or to the document when that is gone", async () => {
    const { default: userEvent } = await import("@testing-library/user-event");
    const user = userEvent.setup();
    queue = ["/f/x.bin"];
    render(<App />);
    await settle();
    const page = document.querySelector<HTMLElement>(".pane.active .page")!;
    page.focus();
    await user.keyboard("{Control>}k{/Control}");
    expect(document.activeElement).toHaveClass("command-input");
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "Command menu" })).toBeNull();
    expect(document.activeElement).toBe(page);

    const copy = screen.getByRole("button", { name: "Copy Path" });
    copy.focus();
    await user.keyboard("{Control>}k{/Control}");
    await user.keyboard("{Escape}");
    expect(document.activeElement).toBe(copy);

    // Closing the document takes the status bar, and its button, away.
    await user.keyboard("{Control>}k{/Control}");
    await user.keyboard("Close x{Enter}");
    await settle();
    expect(screen.queryByRole("button", { name: "Copy Path" })).toBeNull();
    expect(document.activeElement).toBe(document.querySelector(".pane.active .page"));
  });
});

describe("shortcuts", () => {
  const key = (key: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>>) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...mods,
  });
  it.each([
    [key("o", { ctrlKey: true }), "open"],
    [key("O", { metaKey: true, shiftKey: true }), "open"],
    [key("o", { ctrlKey: true, altKey: true }), null],
    [key("o", {}), null],
    [key("+", { ctrlKey: true, shiftKey: true }), "zoom-in"],
    [key("=", { ctrlKey: true }), "zoom-in"],
    [key("-", { ctrlKey: true }), "zoom-out"],
    [key("0", { ctrlKey: true }), "zoom-reset"],
    [key("\\", { ctrlKey: true }), "split"],
    [key("k", { ctrlKey: true }), "commands"],
  ])("%o is %s", (facts, action) => {
    expect(shortcutFor(facts)).toBe(action);
  });

  it("in the frame, Ctrl+O opens the dialog; Ctrl+\\ without a document and Ctrl+Alt+O pass through", async () => {
    render(<App />);
    await settle();
    const press = (init: KeyboardEventInit) => {
      const e = new KeyboardEvent("keydown", { ...init, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(press({ key: "\\", ctrlKey: true })).toBe(false);
    expect(press({ key: "o", ctrlKey: true, altKey: true })).toBe(false);
    expect(fake.callsOf("plugin:dialog|open")).toHaveLength(0);
    expect(press({ key: "o", ctrlKey: true })).toBe(true);
    expect(fake.callsOf("plugin:dialog|open")).toHaveLength(1);
    await settle();
  });
});
