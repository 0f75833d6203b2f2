import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const destroyed: string[] = [];
vi.mock("./engine", () => ({
  openPdf: (url: string) => ({ promise: new Promise(() => {}), destroy: () => destroyed.push(url) }),
}));

vi.mock("./ranges", () => ({ readHead: () => new Promise(() => {}) }));

const a = { path: "/d/a.pdf", modified: 1 };
const b = { path: "/d/b.pdf", modified: 1 };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  destroyed.length = 0;
});
afterEach(() => {
  vi.useRealTimers();
  vi.resetModules();
});

describe("early open", () => {
  it("is handed out once, for its own version of the document only", async () => {
    const { documentUrl, openEarly, takeEarly } = await import("./early");
    openEarly(a);
    expect(takeEarly(documentUrl(b))).toBeNull();
    expect(takeEarly(documentUrl({ ...a, modified: 2 }))).toBeNull();
    const load = takeEarly(documentUrl(a));
    expect(load).not.toBeNull();
    expect(takeEarly(documentUrl(a))).toBeNull();
    await load;
    expect(destroyed).toEqual([]);
  });

  it("is closed when nobody takes it", async () => {
    const { documentUrl, openEarly, takeEarly } = await import("./early");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    openEarly(a);
    await vi.advanceTimersByTimeAsync(9_000);
    expect(destroyed).toEqual([]);
    await vi.advanceTimersByTimeAsync(1_000);
    vi.useRealTimers();
    await flush();
    expect(destroyed).toEqual([documentUrl(a)]);
    expect(takeEarly(documentUrl(a))).toBeNull();
  });

  it("goes on when asked again, and is closed when another document replaces it", async () => {
    const { documentUrl, openEarly, takeEarly } = await import("./early");
    openEarly(a);
    // Asked again for the same version: the open goes on.
    openEarly(a);
    openEarly(b);
    await flush();
    expect(destroyed).toEqual([documentUrl(a)]);
    expect(takeEarly(documentUrl(a))).toBeNull();
    expect(takeEarly(documentUrl(b))).not.toBeNull();
  });
});
