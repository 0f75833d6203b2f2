import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";
import type { FrameState } from "./documents";

const fake = installFakeShell();
const { useBackgroundCheck, BACKGROUND_PERIOD_MS } = await import("./useBackgroundCheck");

const doc = (name: string): DocumentInfo => ({
  path: `/f/${name}`,
  name,
  ext: "txt",
  size: 3,
  modified: 1,
  isText: true,
});
const [a, b, c] = [doc("a.txt"), doc("b.txt"), doc("c.txt")];
const frameOf = (documents: DocumentInfo[], shown: string[]): FrameState => ({
  documents,
  panes: { panes: shown.map((path, id) => ({ id, path, zoom: 1 })), focus: 0 },
});
let visibility: DocumentVisibilityState = "visible";
Object.defineProperty(document, "visibilityState", { get: () => visibility, configurable: true });

// The disk's modification times; a missing path is refused.
let disk: Record<string, number> = {};

function check(initial: FrameState) {
  let current = initial;
  const frame = () => current;
  const hook = renderHook(({ state }) => useBackgroundCheck(frame, state, true), { initialProps: { state: initial } });
  const set = (next: FrameState) => {
    current = next;
    hook.rerender({ state: next });
  };
  return { hook, set, marks: () => [...hook.result.current].sort() };
}

beforeEach(() => {
  vi.useFakeTimers();
  fake.reset();
  visibility = "visible";
  disk = {};
  fake.answer("document_modified", (args: { path?: string } | undefined) => {
    const time = disk[String(args?.path)];
    if (time === undefined) throw "Could not open the file. No such file or directory (os error 2)";
    return time;
  });
});
afterEach(() => vi.useRealTimers());

describe("background check", () => {
  it("asks only for documents no pane shows and marks those whose time moved", async () => {
    // c is refused, which counts as no change.
    disk = { [a.path]: 9, [b.path]: 1 };
    const { marks } = check(frameOf([a, b, c], [a.path]));
    await act(() => vi.advanceTimersByTimeAsync(BACKGROUND_PERIOD_MS));
    expect(fake.callsOf("document_modified").map((x) => (x.args as { path?: string } | undefined)?.path)).toEqual([
      b.path,
      c.path,
    ]);
    expect(marks()).toEqual([]);
    disk[b.path] = 7;
    await act(() => vi.advanceTimersByTimeAsync(BACKGROUND_PERIOD_MS));
    expect(marks()).toEqual([b.path]);
  });

  it("drops a mark when the document is shown or closed, and asks nothing while hidden", async () => {
    disk = { [b.path]: 7, [c.path]: 7 };
    const { set, marks } = check(frameOf([a, b, c], [a.path]));
    await act(() => vi.advanceTimersByTimeAsync(BACKGROUND_PERIOD_MS));
    expect(marks()).toEqual([b.path, c.path]);
    act(() => set(frameOf([a, b, c], [b.path])));
    expect(marks()).toEqual([c.path]);
    act(() => set(frameOf([a, b], [b.path])));
    expect(marks()).toEqual([]);
    visibility = "hidden";
    const before = fake.callsOf("document_modified").length;
    await act(() => vi.advanceTimersByTimeAsync(BACKGROUND_PERIOD_MS * 3));
    expect(fake.callsOf("document_modified")).toHaveLength(before);
  });
});
