import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";

const fake = installFakeShell("main");
const { prefetchDocumentText, readBytesHead, readTextHead, useDocumentBytes, useDocumentText } =
  await import("./index");

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const doc = (modified: number, path = "/d/a.txt") => ({ path, modified });

afterEach(() => {
  fake.reset();
  vi.unstubAllGlobals();
});

describe("useDocumentText", () => {
  it("takes a text asked for early once, for the same version only", async () => {
    let n = 0;
    fake.answer("read_text", async () => `text ${++n}`);
    prefetchDocumentText(doc(1));
    prefetchDocumentText(doc(1));
    expect(fake.callsOf("read_text")).toHaveLength(1);
    const first = renderHook(() => useDocumentText(doc(1)));
    await waitFor(() => expect(first.result.current).toEqual({ state: "ready", value: "text 1" }));
    expect(fake.callsOf("read_text")).toHaveLength(1);
    // Taken: a second viewer reads again, as does a changed file.
    const again = renderHook(() => useDocumentText(doc(1)));
    await waitFor(() => expect(again.result.current).toEqual({ state: "ready", value: "text 2" }));
    prefetchDocumentText(doc(3));
    const changed = renderHook(() => useDocumentText(doc(4)));
    await waitFor(() => expect(changed.result.current).toEqual({ state: "ready", value: "text 4" }));
  });

  it("is ready at its first render when the early text is already in", async () => {
    fake.answer("read_text", async () => "early");
    prefetchDocumentText(doc(7));
    await act(async () => {});
    const seen: unknown[] = [];
    renderHook(() => seen.push(useDocumentText(doc(7))));
    expect(seen[0]).toEqual({ state: "ready", value: "early" });
    await act(async () => {});
    expect(seen.at(-1)).toEqual({ state: "ready", value: "early" });
    expect(fake.callsOf("read_text")).toHaveLength(1);
  });

  it("asks read_text for the path and drops a result overtaken by a newer version", async () => {
    const answers = [deferred<string>(), deferred<string>()];
    let n = 0;
    fake.answer("read_text", () => answers[n++].promise);
    const { result, rerender } = renderHook(({ d }) => useDocumentText(d), {
      initialProps: { d: doc(1) },
    });
    expect(result.current).toEqual({ state: "loading" });
    rerender({ d: doc(2) });
    await waitFor(() => expect(fake.callsOf("read_text")).toHaveLength(2));
    expect(fake.callsOf("read_text")[0].args).toEqual({ path: "/d/a.txt" });
    await act(async () => answers[1].resolve("new"));
    await act(async () => answers[0].resolve("old"));
    expect(result.current).toEqual({ state: "ready", value: "new" });
  });

  it("shows a command's rejection as it stands, and keeps it until a reload succeeds", async () => {
    const message = "Could not open the file. No such file or directory (os error 2)";
    fake.fail("read_text", message);
    const { result, rerender } = renderHook(({ d }) => useDocumentText(d), {
      initialProps: { d: doc(1) },
    });
    await waitFor(() => expect(result.current).toEqual({ state: "error", message }));
    const later = deferred<string>();
    fake.answer("read_text", () => later.promise);
    rerender({ d: doc(2) });
    await waitFor(() => expect(fake.callsOf("read_text")).toHaveLength(2));
    expect(result.current).toEqual({ state: "error", message });
    await act(async () => later.resolve("back"));
    expect(result.current).toEqual({ state: "ready", value: "back" });
  });

  it("drops a result that arrives after unmount", async () => {
    const late = deferred<string>();
    fake.answer("read_text", () => late.promise);
    const spy = vi.spyOn(console, "error");
    const { result, unmount } = renderHook(() => useDocumentText(doc(1)));
    unmount();
    await act(async () => late.resolve("late"));
    expect(result.current).toEqual({ state: "loading" });
    expect(spy).not.toHaveBeenCalled();
  });
});

describe("useDocumentBytes", () => {
  it.each([
    [404, { state: "error", message: "Error: Could not read the file (404)." }],
    [403, { state: "error", message: "Error: Could not read the file (403)." }],
    [200, { state: "ready", value: new Uint8Array([1, 2, 3]).buffer }],
  ])("answers status %d with %j", async (status, expected) => {
    const fetch = vi.fn(async () => new Response(new Uint8Array([1, 2, 3]), { status }));
    vi.stubGlobal("fetch", fetch);
    const { result } = renderHook(() => useDocumentBytes(doc(1, "/d/a b.pdf")));
    await waitFor(() => expect(result.current.state).not.toBe("loading"));
    expect(result.current).toEqual(expected);
    expect(fetch).toHaveBeenCalledWith("asset://localhost/%2Fd%2Fa%20b.pdf", {
      cache: "no-store",
      headers: { Range: "bytes=0-1023999" },
    });
  });

  it("shows a failed request in the platform's error form", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => Promise.reject(new TypeError("Load failed"))),
    );
    const { result } = renderHook(() => useDocumentBytes(doc(1)));
    await waitFor(() => expect(result.current).toEqual({ state: "error", message: "TypeError: Load failed" }));
  });
});

describe("readTextHead", () => {
  const bytes = (...parts: (string | number[])[]) =>
    new Uint8Array(parts.flatMap((p) => (typeof p === "string" ? [...new TextEncoder().encode(p)] : p)));

  it.each([
    ["ends after the last whole line", bytes("one\ntwo\nthr"), "one\ntwo\n"],
    ["drops one leading mark", bytes([0xef, 0xbb, 0xbf], "a\n"), "a\n"],
    ["keeps a second mark as text", bytes([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf], "a\n"), "\ufeffa\n"],
    ["shows bad bytes as U+FFFD", bytes([0xe2, 0x82, 0x41], "\n"), "\ufffdA\n"],
    ["a character cut at the end of the range never shows", bytes("a\n", [0xe6, 0x9d]), "a\n"],
    ["no line feed: nothing", bytes("no line end"), ""],
  ])("%s", async (_, body, expected) => {
    const fetch = vi.fn(async () => new Response(body, { status: 206 }));
    vi.stubGlobal("fetch", fetch);
    expect(await readTextHead("/d/a.log", 1000)).toBe(expected);
    expect(fetch).toHaveBeenCalledWith("asset://localhost/%2Fd%2Fa.log", {
      cache: "no-store",
      headers: { Range: "bytes=0-999" },
    });
  });

  it("fails on an answer that is not the range", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("whole file\n", { status: 200 })),
    );
    await expect(readTextHead("/d/a.log")).rejects.toThrow("Could not read the file (200).");
  });
});

describe("readBytesHead", () => {
  it("answers the range's bytes as they are", async () => {
    const fetch = vi.fn(async () => new Response(new Uint8Array([0xff, 0xfe, 0x41, 0x0a]), { status: 206 }));
    vi.stubGlobal("fetch", fetch);
    expect([...new Uint8Array(await readBytesHead("/d/a.csv", 4))]).toEqual([0xff, 0xfe, 0x41, 0x0a]);
    expect(fetch).toHaveBeenCalledWith("asset://localhost/%2Fd%2Fa.csv", {
      cache: "no-store",
      headers: { Range: "bytes=0-3" },
    });
  });
});
