// @vitest-environment node
import { execFileSync } from "node:child_process";
import { gzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { decodeCp437 } from "./cp437";
import { concatBytes, decodeZipName, gunzipBounded, gunzipHead, gzipTrailerSize } from "./unpack";

// Element by element, a deep equality of large arrays takes seconds.
const same = (a: Uint8Array, b: Uint8Array) => Buffer.from(a.buffer, a.byteOffset, a.length).equals(Buffer.from(b));

const every = Uint8Array.from({ length: 256 }, (_, i) => i);

describe("zip names without the UTF-8 flag", () => {
  it("code page 437 maps every byte as python's codec does", () => {
    const python = execFileSync("python3", [
      "-c",
      "import sys; sys.stdout.buffer.write(bytes(range(256)).decode('cp437').encode())",
    ]);
    expect(decodeCp437(every)).toBe(python.toString("utf8"));
  }, 30_000);

  it.each([
    [[0x66, 0x91, 0x6f, 0x86, 0x2e, 0x74], "fæoå.t"],
    [[0x63, 0x61, 0x66, 0xc3, 0xa9], "café"],
    [[0x8e, 0x99, 0x9a], "ÄÖÜ"],
    [[0x61, 0x2f, 0x62], "a/b"],
  ])("%j reads as %s", (bytes, name) => expect(decodeZipName(Uint8Array.from(bytes))).toBe(name));
});

describe("gunzipBounded", () => {
  const data = Uint8Array.from({ length: 300_000 }, (_, i) => (i * 7) % 251);
  const gz = gzipSync(data);

  it("an honest trailer gives one buffer of exactly the stream's size", () => {
    expect(gzipTrailerSize(gz)).toBe(data.length);
    const out = gunzipBounded(gz);
    expect(same(out, data)).toBe(true);
    expect(out.buffer.byteLength).toBe(data.length);
  });

  it("a trailer that tells less (the last of several members) still unpacks the whole, never past the cap", () => {
    const twice = concatBytes([gzipSync(data.subarray(0, 1000)), gz]);
    expect(gzipTrailerSize(twice)).toBe(data.length);
    const out = gunzipBounded(twice, 400_000);
    expect(out.length).toBe(301_000);
    expect(same(out.subarray(1000), data)).toBe(true);
    expect(out.buffer.byteLength).toBeLessThanOrEqual(400_000);
    expect(() => gunzipBounded(twice, 300_500)).toThrow("It unpacks to more than 1 GB.");
  });

  it("the head of a stream stops early", () => {
    const head = gunzipHead(gz, 512);
    expect(head.length).toBeGreaterThanOrEqual(512);
    expect(head.buffer.byteLength).toBeLessThan(data.length);
    expect(same(head.subarray(0, 512), data.subarray(0, 512))).toBe(true);
  });
});
