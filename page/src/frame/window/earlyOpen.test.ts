import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo, ViewerDescriptor } from "../../viewers/types";

const invoke = vi.fn();
const preloadViewer = vi.fn();
const prepare = vi.fn();
const prefetch = vi.fn();
const pdf = { id: "pdf", Component: () => null, prepare, prefetch } as unknown as ViewerDescriptor;

vi.mock("../../ground/bridge", () => ({ inShell: true, invoke: (...args: unknown[]) => invoke(...args) }));
vi.mock("../../viewers/host", () => ({ preloadViewer: (c: unknown) => preloadViewer(c) }));
vi.mock("../../viewers/registry", () => ({
  viewerFor: (doc: { ext: string }) => (doc.ext === "pdf" ? pdf : undefined),
}));

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.resetModules();
  vi.clearAllMocks();
});

describe("extensionOf", () => {
  it.each([
    ["/home/a/Report.PDF", "pdf"],
    ["/home/a/archive.tar.gz", "gz"],
    ["/home/a/.bashrc", ""],
    ["/home/a.b/notes", ""],
    ["/home/a/trailing.", ""],
  ])("%s → %j", async (path, ext) => {
    const { extensionOf } = await import("./earlyOpen");
    expect(extensionOf(path)).toBe(ext);
  });
});

describe("startEarlyOpen", () => {
  it("loads the viewer's code on the extension before the facts are in, then prepares the document", async () => {
    const doc = { path: "/d/a.pdf", ext: "pdf", modified: 5 } as DocumentInfo;
    let answerStat!: (doc: DocumentInfo) => void;
    invoke.mockImplementation((command: string) =>
      command === "take_opened_files"
        ? Promise.resolve(["/d/a.pdf"])
        : new Promise<DocumentInfo>((resolve) => (answerStat = resolve)),
    );
    const { startEarlyOpen, earlyStat } = await import("./earlyOpen");
    startEarlyOpen();
    await flush();
    expect(preloadViewer).toHaveBeenCalledWith(pdf.Component);
    expect(prefetch).toHaveBeenCalledWith("/d/a.pdf", "pdf");
    expect(prepare).not.toHaveBeenCalled();
    answerStat(doc);
    await expect(earlyStat("/d/a.pdf")).resolves.toBe(doc);
    expect(prepare).toHaveBeenCalledWith(doc);
  });

  it("waits for the facts when the name does not tell", async () => {
    invoke.mockImplementation((command: string) =>
      Promise.resolve(command === "take_opened_files" ? ["/d/notes"] : { path: "/d/notes", ext: "", isText: true }),
    );
    const { startEarlyOpen } = await import("./earlyOpen");
    startEarlyOpen();
    await flush();
    expect(preloadViewer).not.toHaveBeenCalled();
    expect(prepare).not.toHaveBeenCalled();
  });
});

describe("firstDocument", () => {
  const doc = { path: "/d/a.pdf", ext: "pdf", modified: 5 } as DocumentInfo;
  const answering = (paths: string[]) =>
    invoke.mockImplementation((command: string) => Promise.resolve(command === "take_opened_files" ? paths : doc));

  it("answers the first file once its viewer's code and preparation are in, and hands its facts over", async () => {
    answering(["/d/a.pdf"]);
    let prepared!: () => void;
    prepare.mockReturnValue(new Promise<void>((resolve) => (prepared = resolve)));
    preloadViewer.mockReturnValue(Promise.resolve());
    const { startEarlyOpen, firstDocument, earlyStat } = await import("./earlyOpen");
    startEarlyOpen();
    let answer: DocumentInfo | null | undefined;
    void firstDocument(60_000).then((d) => (answer = d));
    await flush();
    expect(answer).toBeUndefined();
    prepared();
    await flush();
    expect(answer).toBe(doc);
    expect(earlyStat("/d/a.pdf")).toBeUndefined();
    await expect(firstDocument(60_000)).resolves.toBeNull();
  });

  it.each([
    { name: "no file", paths: [], prepared: Promise.resolve() },
    { name: "a preparation past the limit", paths: ["/d/a.pdf"], prepared: new Promise(() => {}) },
  ])("answers null for $name, and the open flow still gets the facts", async ({ paths, prepared }) => {
    vi.useFakeTimers();
    try {
      answering(paths);
      prepare.mockReturnValue(prepared);
      preloadViewer.mockReturnValue(Promise.resolve());
      const { startEarlyOpen, firstDocument, earlyStat } = await import("./earlyOpen");
      startEarlyOpen();
      const answer = firstDocument(100);
      await vi.advanceTimersByTimeAsync(100);
      await expect(answer).resolves.toBeNull();
      if (paths.length > 0) await expect(earlyStat(paths[0])).resolves.toBe(doc);
    } finally {
      vi.useRealTimers();
    }
  });
});
