import { afterEach, describe, expect, it, vi } from "vitest";
import { bytesSource, CHANGED_TEXT, rangedBytes, rangeSource, streamRanges } from "./rangedBytes";

afterEach(() => vi.unstubAllGlobals());

const file = (n: number) => Uint8Array.from({ length: n }, (_, i) => i % 251);

/** A shell that answers ranges of `now()`'s bytes, or the whole file without one. */
function shell(now: () => Uint8Array<ArrayBuffer>, ranges = true) {
  const asked: string[] = [];
  const fetch = vi.fn(async (_url: string, init: { headers?: { Range: string } }) => {
    const bytes = now();
    const range = init.headers?.Range;
    asked.push(range ?? "whole");
    const match = range && /^bytes=(\d+)-(\d+)$/.exec(range);
    if (!match || !ranges) return new Response(bytes, { headers: { "content-length": String(bytes.length) } });
    const first = Number(match[1]);
    if (first >= bytes.length) return new Response(null, { status: 416 });
    const last = Math.min(Number(match[2]), bytes.length - 1);
    return new Response(bytes.slice(first, last + 1), {
      status: 206,
      headers: { "content-range": `bytes ${first}-${last}/${bytes.length}` },
    });
  });
  vi.stubGlobal("fetch", fetch);
  return asked;
}

describe("rangedBytes", () => {
  it.each([
    ["one range after another", 25, true, ["bytes=0-9", "bytes=10-19", "bytes=20-24"]],
    ["a file of one range", 7, true, ["bytes=0-9"]],
    ["an empty file, whole", 0, true, ["bytes=0-9", "whole"]],
    ["a shell without ranges, whole", 25, false, ["bytes=0-9"]],
  ])("reads %s", async (_, n, ranges, expected) => {
    const asked = shell(() => file(n), ranges);
    expect([...new Uint8Array(await rangedBytes("asset://localhost/f", 10))]).toEqual([...file(n)]);
    expect(asked.sort()).toEqual(expected.sort());
  });

  it("reads the file whole when it changes between ranges", async () => {
    let calls = 0;
    const asked = shell(() => file(++calls === 1 ? 25 : 30));
    expect([...new Uint8Array(await rangedBytes("asset://localhost/f", 10))]).toEqual([...file(30)]);
    expect(asked.sort()).toEqual(["bytes=0-9", "bytes=10-19", "bytes=20-24", "whole"].sort());
  });

  it("fails with the status of a refused first range", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("no", { status: 404 })),
    );
    await expect(rangedBytes("asset://localhost/f")).rejects.toThrow("Could not read the file (404).");
  });
});

describe("streamRanges", () => {
  /** What a sink was handed: each begin with its total, then the parts' lengths. */
  async function stream(step: number, first = step) {
    const got: Array<{ total: number; parts: number[]; bytes: number[] }> = [];
    await streamRanges(
      "asset://localhost/f",
      {
        begin: (total) => got.push({ total, parts: [], bytes: [] }),
        part: (bytes) => {
          got[got.length - 1].parts.push(bytes.length);
          got[got.length - 1].bytes.push(...bytes);
        },
      },
      first,
      step,
    );
    return got;
  }

  it.each([
    ["a short first range, then ranges in order", 25, true, 4, 10, [4, 10, 10, 1]],
    ["a file of one range", 7, true, 10, 10, [7]],
    ["a shell without ranges, in one part", 25, false, 4, 10, [25]],
  ])("hands over %s", async (_, n, ranges, first, step, parts) => {
    const asked = shell(() => file(n), ranges);
    const got = await stream(step, first);
    expect(got).toEqual([{ total: n, parts, bytes: [...file(n)] }]);
    if (ranges) expect(asked[0]).toBe(`bytes=0-${first - 1}`);
  });

  it("begins again with the whole file when it changes between ranges", async () => {
    let calls = 0;
    shell(() => file(++calls === 1 ? 25 : 30));
    const got = await stream(10);
    expect(got.map((g) => g.total)).toEqual([25, 30]);
    expect(got[1].bytes).toEqual([...file(30)]);
  });

  it("fails with the status of a refused first range", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("no", { status: 403 })),
    );
    await expect(stream(10)).rejects.toThrow("Could not read the file (403).");
  });
});

describe("rangeSource", () => {
  it("answers what is asked from few ranges, keeping what it read", async () => {
    const asked = shell(() => file(100));
    const source = (await rangeSource("asset://localhost/f", { ahead: 10, tail: true }))!;
    expect(source.size).toBe(100);
    for (const [from, to] of [
      [2, 5],
      [95, 100],
      [40, 45],
      [42, 50],
      [98, 120],
    ])
      expect([...(await source.read(from, to))]).toEqual([...file(100).subarray(from, to)]);
    // Without suffix ranges the end is asked when it is read.
    expect(asked).toEqual(["bytes=0-9", "bytes=-10", "bytes=95-99", "bytes=40-49"]);
  });

  it("is null without ranges and fails once the file changes", async () => {
    shell(() => file(100), false);
    expect(await rangeSource("asset://localhost/f", { ahead: 10, tail: true })).toBeNull();
    let calls = 0;
    shell(() => file(++calls > 2 ? 120 : 100));
    const source = (await rangeSource("asset://localhost/f", { ahead: 10, tail: true }))!;
    await expect(source.read(50, 60)).rejects.toThrow(CHANGED_TEXT);
  });

  it("asks a long read in answers of at most a step, kept nowhere", async () => {
    const asked = shell(() => file(100));
    const source = (await rangeSource("asset://localhost/f", { ahead: 10, step: 30 }))!;
    expect([...(await source.read(5, 80))]).toEqual([...file(100).subarray(5, 80)]);
    expect([...(await source.read(20, 25))]).toEqual([...file(100).subarray(20, 25)]);
    expect(asked).toEqual(["bytes=0-9", "bytes=5-34", "bytes=35-64", "bytes=65-79", "bytes=20-29"]);
  });

  it("reads bytes in memory alike", async () => {
    expect([...(await bytesSource(file(20)).read(15, 30))]).toEqual([...file(20).subarray(15)]);
  });
});
