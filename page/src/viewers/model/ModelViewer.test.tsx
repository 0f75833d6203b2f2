import { act, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { StatsSinkContext, ToolbarSlotContext } from "../host";
import type { DocumentInfo } from "../types";
import ModelViewer from "./ModelViewer";
import type { ModelScene } from "./scene";

type Open = (
  container: HTMLElement,
  bytes: ArrayBuffer,
  ext: string,
  path: string,
  onLost?: () => void,
) => Promise<ModelScene>;
const openScene = vi.fn<Open>();
vi.mock("./scene", () => ({ openScene: (...args: Parameters<Open>) => openScene(...args) }));

const doc: DocumentInfo = { path: "/m/cube.glb", name: "cube.glb", ext: "glb", size: 4, modified: 1, isText: false };

function fakeScene(): ModelScene {
  return { triangles: 12, setZoom: vi.fn(), setWireframe: vi.fn(), reset: vi.fn(), dispose: vi.fn() };
}

let lines: string[] = [];

function show() {
  const slot = document.createElement("div");
  return render(
    <ToolbarSlotContext.Provider value={slot}>
      <StatsSinkContext.Provider value={(_, l) => (lines = l)}>
        <ModelViewer doc={doc} zoom={1.5} onOpenPath={() => {}} />
      </StatsSinkContext.Provider>
    </ToolbarSlotContext.Provider>,
  );
}

beforeEach(() => {
  lines = [];
  openScene.mockReset();
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response(new Uint8Array([1, 2, 3, 4]))),
  );
});
afterEach(() => vi.unstubAllGlobals());

describe("ModelViewer", () => {
  it("opens the scene again when its context is lost, with the zoom applied anew", async () => {
    const first = fakeScene();
    const second = fakeScene();
    openScene.mockResolvedValueOnce(first).mockResolvedValueOnce(second);
    show();
    await waitFor(() => expect(lines).toEqual(["12 triangles"]));
    expect(first.setZoom).toHaveBeenCalledWith(1.5);

    act(() => openScene.mock.calls[0][4]!());
    await waitFor(() => expect(openScene).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(second.setZoom).toHaveBeenCalledWith(1.5));
    expect(first.dispose).toHaveBeenCalledOnce();
    expect(second.dispose).not.toHaveBeenCalled();
  });

  it("disposes a scene that arrives after the viewer is gone", async () => {
    let arrive: (scene: ModelScene) => void = () => {};
    openScene.mockReturnValueOnce(new Promise((resolve) => (arrive = resolve)));
    const view = show();
    await waitFor(() => expect(openScene).toHaveBeenCalledOnce());
    view.unmount();
    const late = fakeScene();
    await act(async () => arrive(late));
    expect(late.dispose).toHaveBeenCalledOnce();
  });

  it("shows why a model could not be shown", async () => {
    openScene.mockRejectedValueOnce(new Error("There are no 3D shapes in this file."));
    const view = show();
    await waitFor(() =>
      expect(view.getByRole("alert").textContent).toContain(
        "This model could not be shown. There are no 3D shapes in this file.",
      ),
    );
  });
});
