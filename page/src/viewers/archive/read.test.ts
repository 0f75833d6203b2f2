// @vitest-environment node
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

const spied = vi.hoisted(() => ({ unzipCalls: [] as number[] }));
vi.mock("fflate", async (original) => {
  const real = await original<typeof import("fflate")>();
  return {
    ...real,
    unzipSync: (...args: Parameters<typeof real.unzipSync>) => {
      spied.unzipCalls.push(args[0].length);
      return real.unzipSync(...args);
    },
  };
});

const { openArchive, PART_TOO_LARGE } = await import("./read");
const { cleanPath } = await import("./entries");

const MiB = 1024 * 1024;
const LONG = ["a".repeat(40), "b".repeat(40), "c".repeat(40), "deep.txt"].join("/");
let dir = "";
const bytes = (name: string) => new Uint8Array(readFileSync(join(dir, name)));
const open = (file: string, ext: string, name = file) => openArchive(bytes(file), ext, name, MiB);
const text = (b: Uint8Array) => new TextDecoder().decode(b);

beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "kelvara-archives-"));
  const maker = fileURLToPath(new URL("../../../../tests/fixtures/containers/make.py", import.meta.url));
  execFileSync("python3", [maker, dir]);
}, 120_000);
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("openArchive", () => {
  it.each([
    ["utf.zip", "zip", "utf.zip", "Zip archive", ["dossier été", "dossier été/naïve.txt", "café.txt", "x", "empty"]],
    ["empty.zip", "zip", "empty.zip", "Zip archive", []],
    ["pkg.tar", "tar", "pkg.tar", "Tar archive", ["PKGBUILD", "zz"]],
    ["pax.tar", "tar", "pax.tar", "Tar archive", [LONG]],
    ["gnu.tar", "tar", "gnu.tar", "Tar archive", [LONG]],
    ["ustar.tar", "tar", "ustar.tar", "Tar archive", [LONG]],
    ["inc.tar", "tar", "inc.tar", "Tar archive", ["a.txt"]],
    ["git.tar", "tar", "git.tar", "Tar archive", ["README", "src", "src/main.c"]],
    ["notes.txt.gz", "gz", "notes.txt.gz", "Gzip file", ["notes.txt"]],
    ["fextra.gz", "gz", "fextra.gz", "Gzip file", ["named-in-header.txt"]],
    ["café.txt.gz", "gz", "café.txt.gz", "Gzip file", ["café.txt"]],
    ["noname.gz", "gz", "Report.TXT.GZ", "Gzip file", ["Report.TXT"]],
    ["noname.gz", "gz", ".gz", "Gzip file", ["file"]],
    ["cp437.zip", "zip", "cp437.zip", "Zip archive", ["filename_with_æoå.txt", "naïve ☃.txt"]],
  ])("%s named %s lists as %s", (file, ext, name, kind, paths) => {
    const listing = openArchive(bytes(file), ext, name, MiB);
    expect(listing.kind).toBe(kind);
    expect(listing.entries.map((e) => e.path)).toEqual(paths);
  });

  it("a folder packed from inside has no entry for the folder itself", () => {
    const listing = open("root.tgz", "tgz");
    expect(listing.kind).toBe("Compressed tar archive");
    const paths = listing.entries.map((e) => e.path);
    expect(paths).not.toContain("");
    expect(paths).toContain(LONG);
    expect(paths.some((p) => p.startsWith("__MACOSX"))).toBe(false);
    expect(listing.entries.every((e) => (e.modified ?? 0) > 0)).toBe(true);
  });

  it("keeps one entry per path: the later member's size and bytes", () => {
    const listing = open("dup.tar", "tar");
    expect(listing.entries).toEqual([expect.objectContaining({ path: "f.txt", size: 15 })]);
    expect(text(listing.read("f.txt"))).toBe("second version\n");
  });

  it("reads base-256 sizes and stays in step for the next member", () => {
    const listing = open("b256.tar", "tar");
    expect(listing.entries.map((e) => [e.path, e.size])).toEqual([
      ["five.txt", 5],
      ["next.txt", 5],
    ]);
    expect(text(listing.read("next.txt"))).toBe("next\n");
  });

  it("decodes every member of a multi-member gzip", () => {
    const listing = open("multi.gz", "gz");
    expect(listing.entries).toHaveLength(1);
    expect(text(listing.read(""))).toBe("a".repeat(1300) + "b".repeat(70));
  });

  it.each([
    ["cut.tar", "tar", "The archive is cut short."],
    ["v7.tar", "tar", "This is not an archive this app can read."],
    ["text.txt", "zip", "This zip file is damaged."],
    ["cut.zip", "zip", "invalid zip data"],
    ["padded.gz", "gz", "invalid gzip data"],
  ])("%s as %s fails with %s", (file, ext, message) => {
    expect(() => open(file, ext)).toThrow(message);
  });
});

describe("member reads", () => {
  it("a name not in the archive fails", () => {
    expect(() => open("pkg.tar", "tar").read("nope")).toThrow("That file is not in the archive.");
    expect(() => open("big.zip", "zip").read("nope")).toThrow("That file is not in the archive.");
  });

  it("refuses a zip member bigger than the cap before inflating it", () => {
    const listing = open("big.zip", "zip");
    spied.unzipCalls.length = 0;
    expect(() => listing.read("big.bin")).toThrow("It unpacks to more than 1 GB.");
    // Only the directory was read; no call went on to unpack the member.
    expect(spied.unzipCalls).toHaveLength(1);
    expect(text(listing.read("dir/my notes%.txt"))).toBe("notes\n");
  });

  it("lists a gzip stream from its trailer and unpacks it only when read", () => {
    const listing = open("bomb.gz", "gz");
    expect(listing.entries).toEqual([expect.objectContaining({ path: "bomb", size: 2 * MiB })]);
    expect(() => listing.read("bomb")).toThrow("It unpacks to more than 1 GB.");
  });

  it.each([
    ["big.zip", "zip", "big.bin"],
    ["bomb.gz", "gz", "bomb"],
    ["big.tgz", "tgz", "big.bin"],
  ])("%s: a member past the opening bound is refused with its own sentence", (file, ext, path) => {
    const listing = openArchive(bytes(file), ext, file, 8 * MiB, MiB);
    expect(() => listing.read(path)).toThrow(PART_TOO_LARGE);
  });

  it("a tar read answers a copy", () => {
    const listing = open("pkg.tar", "tar");
    listing.read("zz").fill(0);
    expect(text(listing.read("zz"))).toBe("zz\n");
  });
});

describe("cleanPath", () => {
  it.each([
    ["./a/b.txt", "a/b.txt"],
    ["/etc/passwd", "etc/passwd"],
    ["a//./b/", "a/b"],
    ["././", ""],
    ["../../x", "../../x"],
  ])("%s is %s", (name, path) => expect(cleanPath(name)).toBe(path));
});
