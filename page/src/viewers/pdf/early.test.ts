import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const destroyed: string[] = [];
const heads: Promise<unknown>[] = [];
vi.mock("./engine", () => ({
  openPdf: (url: string, head: Promise<unknown>) => {
    heads.push(head);
    return { promise: new Promise(() => {}), destroy: () => destroyed.push(url) };
  },
}));

const reads: string[] = [];
let answer: (url: string) => Promise<unknown> = () => new Promise(() => {});
vi.mock("./ranges", () => ({
  readHead: (url: string) => {
    reads.push(url);
    return answer(url);
  },
}));

const a = { path: "/d/a.pdf", modified: 1, size: 10 };
const b = { path: "/d/b.pdf", modified: 1, size: 10 };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  destroyed.length = 0;
  heads.length = 0;
  reads.length = 0;
  answer = () => new Promise(() => {});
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

  it.each([
    ["of the length the facts give, is taken", { length: 10 }, ["/d/a.pdf"]],
    ["of another length, is read again", { length: 9 }, ["/d/a.pdf", "/d/a.pdf?v=1"]],
    ["that failed, is read again", null, ["/d/a.pdf", "/d/a.pdf?v=1"]],
  ])("a head read on the name alone, %s", async (_, named, want) => {
    const { openEarly, readEarly } = await import("./early");
    const again = { length: 10 };
    answer = (url) =>
      url.includes("?v=") ? Promise.resolve(again) : named ? Promise.resolve(named) : Promise.reject(new Error("gone"));
    readEarly(a.path);
    // A drag over the window and its drop ask twice.
    readEarly(a.path);
    openEarly(a);
    await flush();
    expect(await heads[0]).toBe(want.length === 1 ? named : again);
    expect(reads.map((url) => decodeURIComponent(url.slice(url.lastIndexOf("/") + 1)))).toEqual(want);
  });
});
