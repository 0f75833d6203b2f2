import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToolbarSlotContext } from "../host";
import type { DocumentInfo } from "../types";
import ComicViewer from "./ComicViewer";
import type { ComicPages } from "./pages";

const opening = vi.hoisted(() => ({ next: null as Promise<ComicPages> | null }));
vi.mock("./pages", () => ({ openPages: () => opening.next }));

function fakePages(count: number): ComicPages {
  return { count, names: [], url: (i) => `blob:page${i}`, close: vi.fn() };
}

let slot: HTMLElement;
let doc: DocumentInfo;
let n = 0;

function show(zoom = 1) {
  return render(
    <ToolbarSlotContext.Provider value={slot}>
      <ComicViewer doc={doc} zoom={zoom} onOpenPath={() => {}} />
    </ToolbarSlotContext.Provider>,
  );
}

const counter = () => slot.querySelector(".comic-count")?.textContent;

async function opened(zoom = 1) {
  opening.next = Promise.resolve(fakePages(5));
  const view = show(zoom);
  await waitFor(() => expect(counter()).toBe("1 of 5"));
  const stage = view.container.querySelector<HTMLElement>(".comic-stage")!;
  stage.getBoundingClientRect = () => ({ left: 0, top: 0, width: 300, height: 400 }) as DOMRect;
  return { view, stage };
}

beforeEach(() => {
  // Each test its own document, so no page is remembered from another.
  doc = { path: `/c/book${n++}.cbz`, name: "book.cbz", ext: "cbz", size: 10, modified: 1, isText: false };
  slot = document.createElement("div");
  document.body.append(slot);
  vi.stubGlobal("fetch", () => Promise.resolve(new Response(new Uint8Array(4))));
});
afterEach(() => {
  slot.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("ComicViewer", () => {
  it("turns with keys, but not with modifiers or inside a field", async () => {
    await opened();
    const field = document.createElement("input");
    document.body.append(field);
    for (const init of [{ metaKey: true }, { ctrlKey: true }, { altKey: true }])
      fireEvent.keyDown(window, { key: "ArrowRight", ...init });
    fireEvent.keyDown(field, { key: "ArrowRight" });
    expect(counter()).toBe("1 of 5");
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(counter()).toBe("2 of 5");
    fireEvent.keyDown(window, { key: "End" });
    expect(counter()).toBe("5 of 5");
    fireEvent.keyDown(window, { key: " ", shiftKey: true });
    expect(counter()).toBe("4 of 5");
    fireEvent.keyDown(window, { key: "Home" });
    expect(counter()).toBe("1 of 5");
    field.remove();
  });

  it("turns on a click at zoom 1: back in the left third, forward elsewhere", async () => {
    const { stage } = await opened();
    fireEvent.click(stage, { clientX: 250 });
    fireEvent.click(stage, { clientX: 150 });
    expect(counter()).toBe("3 of 5");
    fireEvent.click(stage, { clientX: 50 });
    expect(counter()).toBe("2 of 5");
  });

  it("does not turn on a click when zoomed in", async () => {
    const { stage } = await opened(1.5);
    fireEvent.click(stage, { clientX: 250 });
    expect(counter()).toBe("1 of 5");
  });

  it("switches to spreads from the toolbar", async () => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(400);
    await opened();
    fireEvent.keyDown(window, { key: "ArrowRight" });
    fireEvent.keyDown(window, { key: "ArrowRight" });
    fireEvent.click(screen.getByRole("button", { name: "Two pages" }));
    expect(counter()).toBe("2–3 of 5");
    expect([...document.querySelectorAll("img.comic-page")].map((img) => img.getAttribute("alt"))).toEqual([
      "Page 2",
      "Page 3",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Next page" }));
    expect(counter()).toBe("4–5 of 5");
    expect(screen.getByRole("button", { name: "Next page" })).toBeDisabled();
  });

  it("closes pages that open after the viewer is gone, and the pages in hand on unmount", async () => {
    let resolve!: (pages: ComicPages) => void;
    opening.next = new Promise((r) => (resolve = r));
    const late = fakePages(3);
    const view = show();
    await act(() => Promise.resolve());
    view.unmount();
    await act(async () => resolve(late));
    expect(late.close).toHaveBeenCalledTimes(1);

    const held = fakePages(5);
    opening.next = Promise.resolve(held);
    const again = show();
    await waitFor(() => expect(counter()).toBe("1 of 5"));
    expect(held.close).not.toHaveBeenCalled();
    again.unmount();
    expect(held.close).toHaveBeenCalledTimes(1);
  });
});
