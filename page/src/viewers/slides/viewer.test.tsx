import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Loaded } from "../host";
import { slideBox, type SlideDeck } from "./deck";
import { useSlideDeck, type DeckReader } from "./useSlideDeck";

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const deck = (n = 1) => ({
  width: 720,
  height: 405,
  slides: Array.from({ length: n }, () => ({ el: slideBox(720, 405), title: "", notes: null })),
  close: vi.fn<() => void>(),
});

const ready = (value: ArrayBuffer): Loaded<ArrayBuffer> => ({ state: "ready", value }) as Loaded<ArrayBuffer>;

describe("useSlideDeck", () => {
  it("closes a deck that arrives after newer bytes, and the deck in hand on a change and on unmount", async () => {
    const pending: ReturnType<typeof deferred<SlideDeck>>[] = [];
    const read: DeckReader = () => {
      pending.push(deferred<SlideDeck>());
      return pending[pending.length - 1].promise;
    };
    const { result, rerender, unmount } = renderHook(({ bytes }) => useSlideDeck(bytes, "pptx", read), {
      initialProps: { bytes: ready(new ArrayBuffer(1)) },
    });
    rerender({ bytes: ready(new ArrayBuffer(2)) });
    const late = deck();
    const current = deck();
    await act(async () => {
      pending[1].resolve(current);
      pending[0].resolve(late);
    });
    expect(late.close).toHaveBeenCalled();
    expect(result.current).toEqual({ state: "ready", deck: current });
    rerender({ bytes: ready(new ArrayBuffer(3)) });
    expect(current.close).toHaveBeenCalled();
    const last = deck();
    await act(async () => pending[2].resolve(last));
    unmount();
    expect(last.close).toHaveBeenCalled();
  });

  it("clears an error when a deck follows", async () => {
    const answers = [Promise.reject(new Error("invalid zip data")), Promise.resolve(deck())];
    const read: DeckReader = () => answers.shift()!;
    const { result, rerender } = renderHook(({ bytes }) => useSlideDeck(bytes, "odp", read), {
      initialProps: { bytes: ready(new ArrayBuffer(1)) },
    });
    await act(async () => {});
    expect(result.current).toEqual({ state: "error", message: "invalid zip data" });
    rerender({ bytes: ready(new ArrayBuffer(2)) });
    await act(async () => {});
    expect(result.current.state).toBe("ready");
  });
});
