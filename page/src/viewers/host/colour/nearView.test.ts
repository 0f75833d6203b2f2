import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NearViewColouring } from "./highlight";
import type { ColourRequest } from "./protocol";

// A colouring worker that answers each block with its text in a span.
const asked: string[] = [];
class BlockWorker {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror = null;
  postMessage(request: ColourRequest) {
    if (request.type !== "block") return;
    asked.push(request.text);
    setTimeout(() =>
      this.onmessage?.({
        data: { type: "block", id: request.id, html: `<span>${request.text}</span>` },
      } as MessageEvent),
    );
  }
  terminate() {}
}

function blocks() {
  const root = document.createElement("div");
  root.innerHTML =
    '<pre><code class="language-js">a</code></pre><pre><code class="language-nope">b</code></pre>' +
    '<pre><code class="language-js">c</code></pre><p><code class="language-js">inline</code></p>';
  return { root, codes: [...root.querySelectorAll("pre > code")] };
}
const coloured = (codes: Element[]) => codes.map((code) => code.querySelector("span") !== null);

beforeEach(() => vi.stubGlobal("Worker", BlockWorker));
afterEach(() => {
  vi.unstubAllGlobals();
  asked.length = 0;
});

describe("NearViewColouring", () => {
  it("colours a known language's block once it comes near the view, and drops answers after a stop", async () => {
    let observer: { callback: IntersectionObserverCallback; root: Element | null; watched: Element[] } | undefined;
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        watched: Element[] = [];
        constructor(callback: IntersectionObserverCallback, options: IntersectionObserverInit) {
          observer = { callback, root: (options.root as Element) ?? null, watched: this.watched };
        }
        observe(el: Element) {
          this.watched.push(el);
        }
        unobserve() {}
        disconnect() {}
      },
    );
    const scroller = document.createElement("div");
    const { root, codes } = blocks();
    const colouring = new NearViewColouring("light", scroller);
    colouring.add([root]);
    expect(observer!.root).toBe(scroller);
    expect(observer!.watched).toEqual([codes[0], codes[2]]);
    const entry = (target: Element, isIntersecting: boolean) => ({ target, isIntersecting }) as never;
    observer!.callback([entry(codes[0], false), entry(codes[2], true)], {} as IntersectionObserver);
    await vi.waitFor(() => expect(coloured(codes)).toEqual([false, false, true]));
    expect(asked).toEqual(["c"]);

    observer!.callback([entry(codes[0], true)], {} as IntersectionObserver);
    colouring.stop();
    await vi.waitFor(() => expect(asked).toEqual(["c", "a"]));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(coloured(codes)).toEqual([false, false, true]);
  });

  it("colours every known block as it is added where nothing tells what is near the view", async () => {
    const { root, codes } = blocks();
    new NearViewColouring("dark", null).add(root.children);
    await vi.waitFor(() => expect(coloured(codes)).toEqual([true, false, true]));
  });
});
