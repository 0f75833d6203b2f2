import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { insertParts, SLICE_MS } from "./parts";

const parts = ["<p>0</p>", "<p>1</p><p>1b</p>", "<p>2</p>", "<p>3</p>"];

// Each part takes a slice of its own to clean, so one part goes in per frame.
function slowClean(html: string): DocumentFragment {
  vi.advanceTimersByTime(SLICE_MS + 1);
  const t = document.createElement("template");
  t.innerHTML = html;
  return t.content;
}

function run(clean = slowClean) {
  const root = document.createElement("div");
  const events = { part: vi.fn(), done: vi.fn(), failed: vi.fn() };
  const insertion = insertParts(root, parts, clean, events);
  const texts = () => [...root.children].map((p) => p.textContent);
  return { root, events, insertion, texts };
}

beforeEach(() =>
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"],
  }),
);
afterEach(() => vi.useRealTimers());

describe("insertParts", () => {
  it("puts the first part in at once and one more after each frame, then says it is done", () => {
    const { events, texts } = run();
    expect(texts()).toEqual(["0"]);
    expect(events.part).toHaveBeenCalledTimes(1);
    vi.advanceTimersToNextFrame();
    vi.advanceTimersByTime(1);
    expect(texts()).toEqual(["0", "1", "1b"]);
    expect(events.part.mock.calls[1][0].map((n: Node) => n.textContent)).toEqual(["1", "1b"]);
    vi.runAllTimers();
    expect(texts()).toEqual(["0", "1", "1b", "2", "3"]);
    expect(events.done).toHaveBeenCalledTimes(1);
    expect(events.failed).not.toHaveBeenCalled();
  });

  it("puts every part left in on finish, and nothing after a cancel", () => {
    const finished = run();
    finished.insertion.finish();
    expect(finished.texts()).toEqual(["0", "1", "1b", "2", "3"]);
    expect(finished.events.done).toHaveBeenCalledTimes(1);
    vi.runAllTimers();
    expect(finished.events.part).toHaveBeenCalledTimes(4);

    const cancelled = run();
    cancelled.insertion.cancel();
    vi.runAllTimers();
    cancelled.insertion.finish();
    expect(cancelled.texts()).toEqual(["0"]);
    expect(cancelled.events.done).not.toHaveBeenCalled();
  });

  it("stops at a part that cannot be cleaned", () => {
    const error = new Error("no");
    const { events, texts } = run((html) => {
      if (html.includes("2")) throw error;
      return slowClean(html);
    });
    vi.runAllTimers();
    expect(texts()).toEqual(["0", "1", "1b"]);
    expect(events.failed).toHaveBeenCalledWith(error);
    expect(events.done).not.toHaveBeenCalled();
  });
});
