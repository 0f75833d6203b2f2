import { declareSize } from "../../testing/declaredSize";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { zipSync } from "fflate";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { openPages, PAGE_TOO_LARGE, PAGE_UNPACKED_BYTES } from "./pages";

const pages = ["1.png", "2.png", "3.PNG", "4.png", "10.png"];
const clutter = [".cover.png", "__MACOSX/._1.png", "ComicInfo.xml"];
const bytesOf = (name: string) => new TextEncoder().encode(`picture ${name}`);

function zip(names: string[], level: 0 | 6 = 6): Uint8Array {
  return zipSync(Object.fromEntries(names.map((n) => [n, bytesOf(n)])), { level });
}

// Tar archives as Python's tarfile writes them, in each header format.
let dir: string;
function tar(format: "USTAR" | "GNU" | "PAX", names: string[]): Uint8Array {
  const file = path.join(dir, `${format}-${names.length}.cbt`);
  const script = `
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w", format=getattr(tarfile, sys.argv[2] + "_FORMAT")) as t:
    for name in sys.argv[3:]:
        data = ("picture " + name).encode()
        info = tarfile.TarInfo(name); info.size = len(data)
        t.addfile(info, io.BytesIO(data))
`;
  execFileSync("python3", ["-c", script, file, format, ...names]);
  return new Uint8Array(fs.readFileSync(file));
}

const long = (name: string) => `${"chapter-one-of-a-rather-long-series/".repeat(3)}${"p".repeat(20)}/${name}`;

beforeAll(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "kelvara-comic-"));
});
afterAll(() => fs.rmSync(dir, { recursive: true, force: true }));
afterEach(() => vi.restoreAllMocks());

describe("openPages", () => {
  it("keeps the pictures of a zip in natural order and leaves hidden ones and resource forks out", () => {
    const opened = openPages(zip([...clutter, "10.png", "3.PNG", "1.png", "4.png", "2.png"]));
    expect(opened.names).toEqual(pages);
    expect(opened.count).toBe(5);
  });

  it("finds no pages in a zip of text", () => {
    expect(openPages(zip(["a.txt", "b.xml"])).count).toBe(0);
  });

  it.each([
    ["ustar", () => tar("USTAR", [...clutter, ...pages]), pages],
    ["GNU long names", () => tar("GNU", pages.map(long)), pages.map(long)],
    ["pax names", () => tar("PAX", pages.map(long)), pages.map(long)],
    [
      "pax non-ASCII names",
      () =>
        tar(
          "PAX",
          pages.map((n) => `Bände/${n}`),
        ),
      pages.map((n) => `Bände/${n}`),
    ],
  ])("reads the pages of a tar with %s", (_, make, expected) => {
    expect(long("x").length).toBeGreaterThan(100);
    const opened = openPages(make());
    expect(opened.names).toEqual(expected);
  });

  it("keeps the pages before a header whose size is not octal", () => {
    const bytes = tar("USTAR", pages);
    // The third member's header: each member here takes one header and one data block.
    bytes.set(new TextEncoder().encode("zz\0"), 2 * 1024 + 124);
    expect(openPages(bytes).names).toEqual(["1.png", "2.png"]);
  });

  it("stops at data that runs past the end of the file", () => {
    const bytes = tar("USTAR", pages);
    // Into the fifth member's data.
    expect(openPages(bytes.subarray(0, 4 * 1024 + 512 + 5)).names).toEqual(["1.png", "2.png", "3.PNG", "4.png"]);
  });

  it("refuses a zip whose pages declare more than the limits, before inflating any", () => {
    // Stored, so the declared size is not bounded by the packed one.
    const declaring = (size: number) => declareSize(zip(pages, 0), size);
    expect(() => openPages(declaring(0x7ffffff0))).toThrow(PAGE_TOO_LARGE);
    expect(() => openPages(declaring(PAGE_UNPACKED_BYTES + 1))).toThrow(PAGE_TOO_LARGE);
    expect(() => openPages(zip(pages), 20)).toThrow("It unpacks to more than 1 GB.");
  });

  it("calls bytes that are neither zip nor tar invalid", () => {
    const random = new Uint8Array(600).map((_, i) => (i * 7919) % 251);
    expect(() => openPages(random)).toThrow("invalid zip data");
  });

  it("makes each page's URL once, typed by its extension, and revokes each once", async () => {
    let n = 0;
    const made = new Map<string, Blob>();
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      const url = `blob:${n++}`;
      made.set(url, blob as Blob);
      return url;
    });
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    for (const bytes of [zip(pages), tar("USTAR", pages)]) {
      made.clear();
      revoke.mockClear();
      const opened = openPages(bytes);
      const third = opened.url(2);
      expect(opened.url(2)).toBe(third);
      opened.url(0);
      const blob = made.get(third)!;
      expect(blob.type).toBe("image/png");
      expect(await blob.text()).toBe("picture 3.PNG");
      opened.close();
      expect(revoke.mock.calls.map(([url]) => url).sort()).toEqual([...made.keys()].sort());
    }
  });
});
