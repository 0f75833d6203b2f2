import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";

const fake = installFakeShell();
const { useChangeWatch, WATCH_PERIOD_MS } = await import("./useChangeWatch");

const doc: DocumentInfo = { path: "/f/notes.txt", name: "notes.txt", ext: "txt", size: 3, modified: 1, isText: true };
let visibility: DocumentVisibilityState = "visible";
Object.defineProperty(document, "visibilityState", { get: () => visibility, configurable: true });

const checks = () => fake.callsOf("document_modified").length;
const flush = () => vi.advanceTimersByTimeAsync(0);

function watch(onChanged = vi.fn(), onError = vi.fn()) {
  const hook = renderHook(({ cb }) => useChangeWatch(doc, cb), { initialProps: { cb: { onChanged, onError } } });
  return { hook, onChanged, onError };
}

beforeEach(() => {
  vi.useFakeTimers();
  fake.reset();
  visibility = "visible";
  fake.answer("document_modified", 1);
});
afterEach(() => vi.useRealTimers());

describe("change watch", () => {
  it("checks at once, on each visible tick and on focus, never while hidden", async () => {
    watch();
    await flush();
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(WATCH_PERIOD_MS);
    expect(checks()).toBe(2);
    visibility = "hidden";
    await vi.advanceTimersByTimeAsync(WATCH_PERIOD_MS * 2);
    expect(checks()).toBe(2);
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(checks()).toBe(3);
  });

  it.each([
    ["a new time refreshes the record", 2, null, "changed"],
    ["null does nothing", null, null, "nothing"],
    ["a failed refresh reports name: text", 2, "Could not open the file.", "error"],
  ])("%s", async (_, time, statError, outcome) => {
    fake.answer("document_modified", time);
    if (statError) fake.fail("stat_document", statError);
    else fake.answer("stat_document", { ...doc, modified: 2 });
    const { onChanged, onError } = watch();
    await flush();
    expect(fake.callsOf("stat_document")).toHaveLength(time === null ? 0 : 1);
    expect(onChanged.mock.calls).toEqual(outcome === "changed" ? [[{ ...doc, modified: 2 }]] : []);
    expect(onError.mock.calls).toEqual(outcome === "error" ? [["notes.txt: Could not open the file."]] : []);
  });

  it("calls the latest callbacks and never overlaps checks", async () => {
    let answer: (v: number) => void = () => {};
    fake.answer("document_modified", () => new Promise<number>((r) => (answer = r)));
    fake.answer("stat_document", { ...doc, modified: 2 });
    const { hook, onChanged } = watch();
    await vi.advanceTimersByTimeAsync(WATCH_PERIOD_MS * 3);
    window.dispatchEvent(new Event("focus"));
    expect(checks()).toBe(1);
    const later = vi.fn();
    hook.rerender({ cb: { onChanged: later, onError: vi.fn() } });
    answer(2);
    await flush();
    expect([onChanged.mock.calls.length, later.mock.calls.length]).toEqual([0, 1]);
  });

  it("reports a failure that keeps coming back once, and again only when it changes", async () => {
    fake.answer("document_modified", 2);
    let error = "Is a directory (os error 21)";
    fake.answer("stat_document", () => {
      throw error;
    });
    const { onError } = watch();
    await flush();
    await vi.advanceTimersByTimeAsync(WATCH_PERIOD_MS * 3);
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(fake.callsOf("stat_document")).toHaveLength(5);
    expect(onError.mock.calls).toEqual([["notes.txt: Is a directory (os error 21)"]]);
    error = "Permission denied (os error 13)";
    await vi.advanceTimersByTimeAsync(WATCH_PERIOD_MS);
    expect(onError.mock.calls.map((c) => c[0])).toEqual([
      "notes.txt: Is a directory (os error 21)",
      "notes.txt: Permission denied (os error 13)",
    ]);
  });
});
