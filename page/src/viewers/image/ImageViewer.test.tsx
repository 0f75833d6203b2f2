import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { StatsSinkContext, ToolbarSlotContext } from "../host";
import type { DocumentInfo } from "../types";
import ImageViewer from "./ImageViewer";
import { viewer } from "./index";
import { NO_PREVIEW } from "./rawPreview";
import { prepareSvg } from "../host/svgPrepass";

const docOf = (name: string, modified = 7): DocumentInfo => ({
  path: `/home/ann/pics/${name}`,
  name,
  ext: name.split(".").pop()!,
  size: 1000,
  modified,
  isText: false,
});

let lines: string[] = [];
let slot: HTMLElement;

function show(doc: DocumentInfo, zoom = 1) {
  const ui = (d: DocumentInfo) => (
    <ToolbarSlotContext.Provider value={slot}>
      <StatsSinkContext.Provider value={(_, l) => (lines = l)}>
        <ImageViewer doc={d} zoom={zoom} onOpenPath={() => {}} />
      </StatsSinkContext.Provider>
    </ToolbarSlotContext.Provider>
  );
  const result = render(ui(doc));
  return { ...result, change: (d: DocumentInfo) => result.rerender(ui(d)) };
}

function load(img: HTMLImageElement, w: number, h: number) {
  Object.defineProperty(img, "naturalWidth", { value: w, configurable: true });
  Object.defineProperty(img, "naturalHeight", { value: h, configurable: true });
  fireEvent.load(img);
}

// Nine levels of ten references: a billion copies of "lol".
const entityBomb = `<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY l0 "lol">${Array.from(
  { length: 9 },
  (_, i) => `<!ENTITY l${i + 1} "${`&l${i};`.repeat(10)}">`,
).join("")}]><svg xmlns="http://www.w3.org/2000/svg"><text>&l9;</text></svg>`;

/** The SVG check's worker, run in this thread: here is no worker. */
function checkSvgOnThisThread() {
  class CheckWorker {
    onmessage: ((event: { data: unknown }) => void) | null = null;
    onerror: unknown = null;
    postMessage(data: ArrayBuffer) {
      queueMicrotask(() => this.onmessage?.({ data: prepareSvg(new Uint8Array(data)) }));
    }
    terminate() {}
  }
  let n = 0;
  vi.stubGlobal("Worker", CheckWorker);
  vi.stubGlobal(
    "URL",
    Object.assign(URL, { createObjectURL: vi.fn(() => `blob:kelvara/svg${++n}`), revokeObjectURL: vi.fn() }),
  );
}

/** The element once find gives one. */
const shown = <T,>(find: () => T | null | undefined) =>
  waitFor(() => find() ?? Promise.reject(new Error("not shown yet")), { timeout: 10000 });

const picture = () => document.querySelector<HTMLImageElement>("img.image-picture")!;

beforeEach(() => {
  lines = [];
  slot = document.createElement("div");
  document.body.append(slot);
});
afterEach(() => {
  slot.remove();
  vi.unstubAllGlobals();
});

describe("ImageViewer", () => {
  it("shows the file with its version, its size in the status bar and the size choice", () => {
    show(docOf("big.jpg"));
    expect(picture().getAttribute("src")).toBe("asset://localhost/%2Fhome%2Fann%2Fpics%2Fbig.jpg?v=7");
    expect(picture()).not.toBeVisible();
    load(picture(), 1600, 1200);
    expect(picture()).toBeVisible();
    expect(lines).toEqual(["1600 × 1200 pixels"]);
    const group = screen.getByRole("radiogroup", { name: "Picture size" });
    expect(slot).toContainElement(group);
    expect(screen.getByRole("radio", { name: "Fit" })).toBeChecked();
    fireEvent.click(screen.getByRole("radio", { name: "Actual size" }));
    expect(picture().style.width).toBe("1600px");
  });

  it("draws a small picture pixelated at zoom 3, but not an SVG", async () => {
    show(docOf("small.png"), 3);
    load(picture(), 100, 100);
    expect(picture()).toHaveClass("image-pixelated");
    expect(picture().style.width).toBe("300px");
    checkSvgOnThisThread();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response('<svg xmlns="http://www.w3.org/2000/svg"/>')),
    );
    show(docOf("nosize.svg"), 3);
    const svg = await shown(() => document.querySelectorAll<HTMLImageElement>("img.image-picture")[1]);
    load(svg, 300, 150);
    expect(svg).not.toHaveClass("image-pixelated");
  });

  it.each([
    ["t.heic", "This picture format can't be shown on this system yet."],
    ["t.png", "This picture could not be opened. The file may be damaged."],
  ])("a failed load of %s says: %s; a new version tries again", (name, message) => {
    const { change } = show(docOf(name));
    fireEvent.error(picture());
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    change(docOf(name, 8));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(picture().getAttribute("src")).toMatch(/\?v=8$/);
  });
});

describe("a JPEG fitted by the shell", () => {
  const all = () => [...document.querySelectorAll<HTMLImageElement>("img.image-picture")];

  beforeEach(() => {
    // A view of 1032 × 832 points: 1000 × 800 inside the stage's padding.
    vi.spyOn(Element.prototype, "clientWidth", "get").mockReturnValue(1032);
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(832);
    vi.stubGlobal(
      "URL",
      Object.assign(URL, { createObjectURL: vi.fn(() => "blob:kelvara/fitted"), revokeObjectURL: vi.fn() }),
    );
  });
  afterEach(() => vi.restoreAllMocks());

  it("shows the fitted picture while it is sharp, the file's own from Actual size on", async () => {
    const fetch = vi.fn(async () => new Response("JPEG", { headers: { "X-Picture-Size": "4000x3000" } }));
    vi.stubGlobal("fetch", fetch);
    show(docOf("photo.jpg"));
    expect(fetch).toHaveBeenCalledWith("asset://localhost/%2Fhome%2Fann%2Fpics%2Fphoto.jpg?fit=1000x800", {
      cache: "no-store",
    });
    load(await shown(() => all().find((img) => img.src.startsWith("blob:"))), 1000, 750);
    expect(all().map((img) => [img.getAttribute("src"), img.style.width])).toEqual([["blob:kelvara/fitted", "1000px"]]);
    expect(lines).toEqual(["4000 × 3000 pixels"]);

    fireEvent.click(screen.getByRole("radio", { name: "Actual size" }));
    const full = all()[1];
    expect(full.getAttribute("src")).toBe("asset://localhost/%2Fhome%2Fann%2Fpics%2Fphoto.jpg?v=7");
    // Until the file's picture is decoded the fitted one stays under it.
    expect(all()[0]).toBeVisible();
    load(full, 4000, 3000);
    await waitFor(() => expect(all()).toEqual([full]));
    expect(full.style.width).toBe("4000px");
    expect(lines).toEqual(["4000 × 3000 pixels"]);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:kelvara/fitted");
  });

  it("takes the picture asked for before it mounts, for the whole screen", async () => {
    const fetch = vi.fn(async () => new Response("JPEG", { headers: { "X-Picture-Size": "4000x3000" } }));
    vi.stubGlobal("fetch", fetch);
    vi.stubGlobal("screen", { availWidth: 1400, availHeight: 900 });
    viewer.prepare!(docOf("early.jpg"));
    show(docOf("early.jpg"));
    load(await shown(() => all().find((img) => img.src.startsWith("blob:"))), 1302, 868);
    expect(fetch.mock.calls).toEqual([
      ["asset://localhost/%2Fhome%2Fann%2Fpics%2Fearly.jpg?fit=1368x868", { cache: "no-store" }],
    ]);
    expect(all().map((img) => img.style.width)).toEqual(["1000px"]);
  });

  const fitted = () => new Response("JPEG", { headers: { "X-Picture-Size": "4000x3000" } });

  it.each([
    ["is decoded", fitted(), "decoded"],
    ["cannot be decoded", fitted(), "broken"],
    ["is not to be had", new Response("", { status: 415 }), null],
  ])("the frame may wait for a JPEG's early picture until it %s", async (_, response, end) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => response),
    );
    let finish!: (ok: boolean) => void;
    const decode = vi.fn(
      () => new Promise<void>((resolve, reject) => (finish = (ok) => (ok ? resolve() : reject(new Error("bad"))))),
    );
    vi.stubGlobal(
      "Image",
      class extends Image {
        decode = decode;
      },
    );
    let settled = false;
    void viewer.prepare!(docOf(`wait-${end}.jpg`))!.then(() => (settled = true));
    expect(viewer.prepare!(docOf("wait.png"))).toBeUndefined();
    await waitFor(() => expect(decode.mock.calls.length > 0 || settled).toBe(true));
    expect(settled).toBe(end === null);
    if (end) finish(end === "decoded");
    await waitFor(() => expect(settled).toBe(true));
  });

  it("shows a picture decoded before it mounts at its first render, and lets it go when it unmounts", async () => {
    const fetch = vi.fn(async () => fitted());
    vi.stubGlobal("fetch", fetch);
    vi.spyOn(HTMLImageElement.prototype, "naturalWidth", "get").mockReturnValue(1368);
    vi.spyOn(HTMLImageElement.prototype, "naturalHeight", "get").mockReturnValue(1026);
    await viewer.prepare!(docOf("first.jpg"));
    const { unmount } = show(docOf("first.jpg"));
    expect(screen.queryByText("Loading")).toBeNull();
    expect(all().map((img) => [img.getAttribute("src"), img.style.width, img.hidden])).toEqual([
      ["blob:kelvara/fitted", "1000px", false],
    ]);
    expect(lines).toEqual(["4000 × 3000 pixels"]);
    expect(fetch).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("radio", { name: "Actual size" }));
    expect(all()[1].getAttribute("src")).toBe("asset://localhost/%2Fhome%2Fann%2Fpics%2Ffirst.jpg?v=7");
    unmount();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:kelvara/fitted");
  });

  it.each([
    ["the shell has no fitted picture", new Response("", { status: 415 })],
    ["the answer has no size", new Response("JPEG")],
  ])("shows the file's picture when %s", async (_, response) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => response),
    );
    show(docOf("shot.jpeg"));
    const full = await shown(() => all().find((img) => img.src.startsWith("asset:")));
    load(full, 4000, 3000);
    expect(all()).toEqual([full]);
    expect(full).toBeVisible();
    expect(full.style.width).toBe("1000px");
    expect(lines).toEqual(["4000 × 3000 pixels"]);
  });
});

describe("SVG pictures", () => {
  beforeEach(() => checkSvgOnThisThread());

  it.each([
    ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"/>', 40, 20, []],
    ['<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"/>', 40, 20, ["40 × 20 pixels"]],
  ])("an SVG states its size only when the file gives one: %s", async (text, w, h, expected) => {
    const fetch = vi.fn(async (_url: string) => new Response(text));
    vi.stubGlobal("fetch", fetch);
    show(docOf("x.svg"));
    load(await shown(picture), w, h);
    await act(async () => {});
    expect(fetch.mock.calls[0][0]).toMatch(/x\.svg\?v=7$/);
    expect(picture().getAttribute("src")).toMatch(/^blob:/);
    expect(lines).toEqual(expected);
  });

  it.each([
    ["an entity bomb", entityBomb, 1000, "This picture declares entities that expand too far to show safely."],
    [
      "an outside entity",
      '<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]><svg>&x;</svg>',
      1000,
      "This picture refers to entities outside its file, which are not loaded.",
    ],
    ["a file over the size limit", "<svg/>", 5 * 1024 * 1024, "This picture is too large to show."],
  ])("%s is never handed to the engine, and says why", async (_, text, size, message) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(text)),
    );
    show({ ...docOf("bomb.svg"), size });
    expect(await screen.findByRole("alert", {}, { timeout: 10000 })).toHaveTextContent(message);
    expect(document.querySelector("img")).toBeNull();
  });
});

describe("decoded pictures", () => {
  const jpegBytes = [0xff, 0xd8, 0xff, 0xc0, 0, 2, 0xff, 0xd9];

  beforeEach(() => {
    let n = 0;
    vi.stubGlobal(
      "URL",
      Object.assign(URL, {
        createObjectURL: vi.fn(() => `blob:kelvara/${++n}`),
        revokeObjectURL: vi.fn(),
      }),
    );
  });

  it("shows a raw photo's preview through an object URL, revoked on unmount", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(new Uint8Array([0, 1, ...jpegBytes, 2]))),
    );
    const { unmount } = show(docOf("x.nef"));
    await waitFor(() => expect(picture()).toBeTruthy());
    expect(picture().getAttribute("src")).toBe("blob:kelvara/1");
    unmount();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:kelvara/1");
  });

  it.each([
    ["a raw photo without a preview", "x.cr2", new Response(new Uint8Array(64)), NO_PREVIEW],
    ["an unreadable file", "x.dng", new Response("", { status: 404 }), "Could not read the file (404)."],
  ])("shows the message for %s", async (_, name, response, message) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => response),
    );
    show(docOf(name));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
  });
});
