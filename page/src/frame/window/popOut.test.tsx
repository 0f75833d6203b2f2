import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";
import { fileName } from "./fileName";
import { nextPopOutLabel, popOut, popOutOptions, type PopOutHost } from "./popOut";

const fake = installFakeShell();
const { App } = await import("../App");

const doc = (path: string): DocumentInfo => ({
  path,
  name: fileName(path),
  ext: "bin",
  size: 4,
  modified: 1,
  isText: false,
});

function recordingHost(over: Partial<PopOutHost> = {}) {
  const log: unknown[][] = [];
  let documents = [doc("/d/notes.txt"), doc("/d/other.txt")];
  const host: PopOutHost = {
    inShell: true,
    documents: () => documents,
    background: () => false,
    handOver: (label, path) => log.push(["handOver", label, path]),
    createWindow: (label, options) => {
      log.push(["createWindow", label, options]);
      return new Promise<void>(() => {});
    },
    closeDocuments: (paths) => {
      log.push(["closeDocuments", paths]);
      documents = documents.filter((d) => !paths.includes(d.path));
    },
    failed: (text) => log.push(["failed", text]),
    ...over,
  };
  return { host, log };
}

const popOptions = { url: "index.html", title: "notes.txt", width: 640, height: 520, minWidth: 360, minHeight: 260 };

describe("popOut", () => {
  afterEach(() => vi.useRealTimers());

  it("hands the path over, asks for the window and closes the document before the window answers", () => {
    const { host, log } = recordingHost();
    popOut(host, "/d/notes.txt");
    expect(log).toHaveLength(3);
    const label = log[0][1] as string;
    expect(label).toMatch(/^pop-\d+$/);
    expect(log).toEqual([
      ["handOver", label, "/d/notes.txt"],
      ["createWindow", label, popOptions],
      ["closeDocuments", ["/d/notes.txt"]],
    ]);
    // The second click finds the document gone from the latest list.
    popOut(host, "/d/notes.txt");
    expect(log).toHaveLength(3);
  });

  it("places a background window off-screen without focus", () => {
    const { host, log } = recordingHost({ background: () => true });
    popOut(host, "/d/notes.txt");
    expect(log[1][2]).toEqual({ ...popOptions, x: -20000, y: 200, focus: false });
    expect(popOutOptions("a", false)).not.toHaveProperty("x");
  });

  it("shows a window that could not be made on the banner, with no unhandled rejection", async () => {
    const unhandled = vi.fn();
    window.addEventListener("unhandledrejection", unhandled);
    const { host, log } = recordingHost({ createWindow: () => Promise.reject("boom") });
    popOut(host, "/d/notes.txt");
    await new Promise((r) => setTimeout(r, 0));
    window.removeEventListener("unhandledrejection", unhandled);
    expect(log.at(-1)).toEqual(["failed", "Could not pop out notes.txt: boom"]);
    expect(unhandled).not.toHaveBeenCalled();
  });

  it.each([
    ["a path that is not open", {}, "/d/gone.txt"],
    ["outside the shell", { inShell: false }, "/d/notes.txt"],
  ])("does nothing for %s", (_, over, path) => {
    const { host, log } = recordingHost(over);
    popOut(host, path);
    expect(log).toEqual([]);
  });

  it("gives two distinct labels within one millisecond, each with its key", () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    const { host, log } = recordingHost();
    popOut(host, "/d/notes.txt");
    popOut(host, "/d/other.txt");
    const keys = log.filter((e) => e[0] === "handOver").map((e) => e[1]);
    expect(new Set(keys).size).toBe(2);
    for (const label of keys) expect(label).toMatch(/^pop-\d+$/);
    expect(Number(nextPopOutLabel(0).slice(4))).toBeGreaterThan(1_700_000_000_001);
  });
});

describe("the main frame and its pop-outs", () => {
  const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
  let queue: string[];

  beforeEach(() => {
    fake.reset();
    queue = [];
    fake.answer("take_opened_files", () => queue.splice(0));
    fake.answer("stat_document", (args: unknown) => doc((args as { path: string }).path));
    fake.answer("document_modified", 1);
    fake.answer("plugin:window|set_title", null);
    fake.answer("plugin:window|set_focus", null);
    fake.answer("plugin:webview|create_webview_window", null);
  });

  it("removes the hand-over keys left from earlier windows when it mounts", async () => {
    localStorage.setItem("preview.pop.pop-1", JSON.stringify("/d/a.txt"));
    localStorage.setItem("preview.pop.pop-2", "5");
    localStorage.setItem("preview.popular", "true");
    render(<App />);
    await settle();
    expect(Object.keys(localStorage).filter((k) => k.startsWith("preview.pop"))).toEqual(["preview.popular"]);
  });

  it("pops out the shown document: the key holds its path and the pane shows the next one", async () => {
    queue = ["/d/notes.txt", "/d/other.txt"];
    render(<App />);
    await settle();
    await act(async () => screen.getByRole("button", { name: "notes.txt" }).click());
    expect(document.querySelector(".title")).toHaveTextContent("notes.txt");

    await act(async () => screen.getByRole("button", { name: "Pop Out" }).click());
    await settle();
    const [call] = fake.callsOf("plugin:webview|create_webview_window");
    const { label, ...options } = call.args as { label: string };
    expect(options).toEqual(popOptions);
    expect(JSON.parse(localStorage.getItem(`preview.pop.${label}`)!)).toBe("/d/notes.txt");
    expect(document.querySelector(".title")).toHaveTextContent("other.txt");
    expect(screen.queryByRole("button", { name: "notes.txt" })).toBeNull();
  });

  it("opens the paths a pop-out sends back and asks for the focus", async () => {
    render(<App />);
    await settle();
    expect(await act(async () => fake.emit("open-paths", ["/d/back.txt"]))).toBe(1);
    await settle();
    expect(document.querySelector(".title")).toHaveTextContent("back.txt");
    expect(fake.callsOf("plugin:window|set_focus")).toHaveLength(1);
  });
});
