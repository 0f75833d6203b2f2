import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import FontViewer from "./FontViewer";

// jsdom has neither font faces nor a font set: these stand in and log what happens.
let log: string[];
let loads: { face: FakeFace; resolve: () => void; reject: () => void }[];

class FakeFace {
  constructor(
    public family: string,
    public source: ArrayBuffer,
  ) {}
  load() {
    return new Promise<void>((resolve, reject) => loads.push({ face: this, resolve, reject }));
  }
}

const bytesOf = (face: FakeFace) => new Uint8Array(face.source)[0];

const docOf = (modified: number): DocumentInfo => ({
  path: "/f/Sans.ttf",
  name: "Sans.ttf",
  ext: "ttf",
  size: 4,
  modified,
  isText: false,
});

beforeEach(() => {
  log = [];
  loads = [];
  vi.stubGlobal("FontFace", FakeFace);
  // Each read of the file gives a new first byte: 1, 2, …
  let reads = 0;
  vi.stubGlobal("fetch", () => Promise.resolve(new Response(new Uint8Array([++reads, 0, 0, 0]))));
  Object.assign(document.fonts, {
    add: (face: FakeFace) => log.push(`add ${bytesOf(face)}`),
    delete: (face: FakeFace) => log.push(`delete ${bytesOf(face)}`),
  });
});
afterEach(() => vi.unstubAllGlobals());

const show = (doc: DocumentInfo) => render(<FontViewer doc={doc} zoom={1} onOpenPath={() => {}} />);
const loading = () => waitFor(() => expect(loads.length).toBeGreaterThan(0));

describe("FontViewer", () => {
  it("never adds a face whose load finishes after the viewer went away", async () => {
    const view = show(docOf(1));
    await loading();
    view.unmount();
    await act(async () => loads[0].resolve());
    expect(log).toEqual(["delete 1"]);
  });

  it("takes the old face away before adding the new one when the file changes", async () => {
    const view = show(docOf(1));
    await loading();
    await act(async () => loads[0].resolve());
    expect(screen.getByRole("heading")).toHaveTextContent("Sans");
    view.rerender(<FontViewer doc={docOf(2)} zoom={1} onOpenPath={() => {}} />);
    await waitFor(() => expect(loads).toHaveLength(2));
    await act(async () => loads[1].resolve());
    expect(log).toEqual(["add 1", "delete 1", "add 2"]);
    expect(loads[1].face.family).toBe(loads[0].face.family);
  });

  it("says so when the font does not load", async () => {
    show(docOf(1));
    await loading();
    await act(async () => loads[0].reject());
    expect(screen.getByRole("alert")).toHaveTextContent(
      "This font could not be loaded. The file may be damaged or in a format this system can't use.",
    );
  });

  it("shows the default sentence at every size while the sample field is empty", async () => {
    show(docOf(1));
    await loading();
    await act(async () => loads[0].resolve());
    const field = screen.getByRole("textbox", { name: "Sample text" });
    fireEvent.change(field, { target: { value: "Hamburgefonts" } });
    const rows = () => [...document.querySelectorAll(".font-size-row p")].map((p) => p.textContent);
    expect(rows()).toEqual(new Array(6).fill("Hamburgefonts"));
    fireEvent.change(field, { target: { value: "" } });
    expect(field).toHaveValue("");
    expect(rows()).toEqual(new Array(6).fill("The quick brown fox jumps over the lazy dog."));
  });
});
