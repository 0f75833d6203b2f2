import { afterEach, describe, expect, it, vi } from "vitest";
import { MAX_ANSWER, parseContentRange, readHead, readRange } from "./ranges";

// A stand-in for the local-file scheme: ranges cut to the answer limit.
function serve(file: Uint8Array, options: { grow?: boolean } = {}) {
  const requests: string[] = [];
  vi.stubGlobal("fetch", async (_url: string, init: RequestInit) => {
    const range = new Headers(init.headers).get("Range") ?? "";
    requests.push(range);
    const [first, last] = /bytes=(\d+)-(\d+)/.exec(range)!.slice(1).map(Number);
    if (first >= file.length) return new Response(null, { status: 416 });
    const end = Math.min(last, first + MAX_ANSWER - 1, file.length - 1);
    const total = options.grow && requests.length > 1 ? file.length + 1 : file.length;
    return new Response(file.slice(first, end + 1), {
      status: 206,
      headers: { "Content-Range": `bytes ${first}-${end}/${total}` },
    });
  });
  return requests;
}

const same = (a: Uint8Array, b: Uint8Array) => Buffer.from(a).equals(Buffer.from(b));

const file = Uint8Array.from({ length: 2_500_000 }, (_, i) => (i * 7) & 0xff);

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("byte ranges", () => {
  it("reads the head and the file's length from one answer", async () => {
    serve(file);
    const head = await readHead("asset://x");
    expect(head.length).toBe(file.length);
    expect(same(head.bytes, file.slice(0, MAX_ANSWER))).toBe(true);
  });

  it("reads a long range in pieces the scheme can answer", async () => {
    const requests = serve(file);
    const bytes = await readRange("asset://x", 100, 2_400_000, file.length);
    expect(same(bytes, file.slice(100, 2_400_000))).toBe(true);
    expect(requests).toEqual(["bytes=100-1024099", "bytes=1024100-2048099", "bytes=2048100-2399999"]);
  });

  it("refuses bytes from a file that changed length", async () => {
    serve(file, { grow: true });
    const { length } = await readHead("asset://x");
    await expect(readRange("asset://x", 0, 10, length)).rejects.toMatchObject({ name: "ResponseException" });
  });

  it("reads an empty file as no bytes, and a missing one as a failed answer", async () => {
    serve(new Uint8Array(0));
    expect(await readHead("asset://x")).toEqual({ length: 0, bytes: new Uint8Array(0) });
    vi.stubGlobal("fetch", async () => new Response("Not found", { status: 404 }));
    await expect(readHead("asset://x")).rejects.toMatchObject({ name: "ResponseException", status: 404 });
  });

  it.each([
    ["bytes 0-99/1234", { first: 0, last: 99, total: 1234 }],
    ["bytes 5-4/10", null],
    ["bytes 0-10/10", null],
    ["bytes */10", null],
    [null, null],
  ])("Content-Range %j", (header, range) => expect(parseContentRange(header)).toEqual(range));
});
