import { fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo, ViewerProps } from "../../viewers/types";

installFakeShell("main");

const mounted = new Set<string>();
function Viewer({ doc }: ViewerProps) {
  useEffect(() => {
    mounted.add(doc.path);
    return () => void mounted.delete(doc.path);
  }, [doc.path]);
  return (
    <>
      <p>shows {doc.name}</p>
      <audio data-testid={`sound ${doc.name}`} />
    </>
  );
}
vi.mock("../../viewers/registry", async (original) => ({
  ...(await original<typeof import("../../viewers/registry")>()),
  viewerFor: () => ({ id: "text", label: "Text", extensions: ["txt"], layout: "reading", Component: Viewer }),
}));
const { Pane } = await import("./Pane");

const doc = (name: string): DocumentInfo => ({
  path: `/d/${name}`,
  name,
  ext: "txt",
  size: 1,
  modified: 1,
  isText: true,
});
const noop = () => {};

function pane(shown: DocumentInfo | null, documents: DocumentInfo[]) {
  return (
    <Pane
      doc={shown}
      documents={documents}
      zoom={1}
      onZoom={noop}
      active
      split={false}
      headerToolbar={null}
      drag={null}
      onActivate={noop}
      onClose={noop}
      onPick={noop}
      onDefaults={noop}
      onOpenPath={noop}
      onChanged={noop}
      onError={noop}
    />
  );
}

describe("a pane switching between documents", () => {
  it("keeps the last ones shown mounted, hidden and silent, and lets go of a closed one", () => {
    const [a, b, c, d] = ["a", "b", "c", "d"].map(doc);
    const all = [a, b, c, d];
    const { rerender } = render(pane(a, all));
    const sound = screen.getByTestId("sound a") as HTMLAudioElement;
    Object.defineProperty(sound, "paused", { configurable: true, value: false });
    const pause = vi.spyOn(sound, "pause").mockImplementation(() => {});
    rerender(pane(b, all));
    expect(pause).toHaveBeenCalledOnce();
    expect([...mounted].sort()).toEqual([a.path, b.path]);
    const hidden = screen.getByText("shows a").closest(".kept-hidden");
    expect(hidden).not.toBeNull();
    expect(screen.getByText("shows b").closest(".kept-hidden")).toBeNull();

    // Inert only once the shown one is on screen: at the next key here.
    expect((hidden as HTMLElement).inert).toBeFalsy();
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect((hidden as HTMLElement).inert).toBe(true);
    expect((screen.getByText("shows b").parentElement as HTMLElement).inert).toBe(false);

    // Or after a moment's rest.
    rerender(pane(a, all));
    fireEvent.pointerMove(window);
    expect((hidden as HTMLElement).inert).toBe(false);
    vi.useFakeTimers();
    try {
      rerender(pane(b, all));
      expect((hidden as HTMLElement).inert).toBe(false);
      vi.advanceTimersByTime(1000);
    } finally {
      vi.useRealTimers();
    }
    expect((hidden as HTMLElement).inert).toBe(true);

    rerender(pane(c, all));
    rerender(pane(d, all));
    expect([...mounted].sort()).toEqual([b.path, c.path, d.path]);

    rerender(pane(d, [a, d]));
    expect([...mounted]).toEqual([d.path]);
  });
});
