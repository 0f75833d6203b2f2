import { describe, expect, it, vi } from "vitest";
import { buildRegistry, viewerFor, viewers } from "./registry";
import type { ViewerDescriptor } from "./types";

// The viewers of the finished program, as data. The code viewer's list here
// is a sample of its language table.
const table: [id: string, extensions: string][] = [
  ["archive", "zip jar tar tgz gz"],
  ["audio", "mp3 m4a aac wav flac ogg oga opus"],
  ["code", "json js ts tsx py rs c h cpp go"],
  ["comic", "cbz cbt"],
  ["data", "sqlite sqlite3 db db3 parquet"],
  ["diagram", "mmd mermaid dot gv excalidraw drawio"],
  ["ebook", "epub"],
  ["email", "eml"],
  ["fb2", "fb2"],
  ["font", "ttf otf woff woff2"],
  [
    "image",
    "png jpg jpeg gif webp avif bmp ico svg heic heif tif tiff jxl psd psb " +
      "dng cr2 cr3 nef nrw arw srf sr2 orf raf rw2 pef srw x3f 3fr iiq erf mos kdc",
  ],
  ["iwork", "key pages numbers"],
  ["markdown", "md markdown mdown mkd mkdn mdx"],
  ["model", "glb gltf stl obj ply"],
  ["notebook", "ipynb"],
  ["odt", "odt"],
  ["pdf", "pdf"],
  ["rtf", "rtf"],
  ["sheet", "csv tsv tab xlsx xlsm xls ods"],
  ["slides", "pptx pptm ppsx potx odp"],
  ["text", "txt text log srt vtt"],
  ["video", "mp4 m4v mov webm ogv"],
  ["word", "docx"],
];

const Dummy = () => null;

function descriptor(id: string, extensions: string): ViewerDescriptor {
  return { id, label: id, extensions: extensions.split(" "), layout: "full", Component: Dummy };
}

// Module keys as the glob gives them, deliberately out of order.
function modules(rows: [string, string][]) {
  const entries = rows.map(([id, ext]) => [`./${id}/index.ts`, { viewer: descriptor(id, ext) }]);
  return Object.fromEntries(entries.reverse()) as Record<string, { viewer?: ViewerDescriptor }>;
}

describe("registry", () => {
  it("orders viewers by id and maps every extension of the full set once", () => {
    const warn = vi.fn();
    const registry = buildRegistry(modules(table), warn);
    expect(registry.viewers.map((v) => v.id)).toEqual(table.map(([id]) => id));
    expect(registry.viewers).toHaveLength(23);
    for (const [id, exts] of table)
      for (const ext of exts.split(" ")) expect(registry.byExtension.get(ext)?.id, ext).toBe(id);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ["md", true, "markdown"],
    ["json", true, "code"],
    ["pdf", false, "pdf"],
    ["txt", true, "text"],
    ["local", true, "text"],
    ["local", false, undefined],
    ["", true, "text"],
    ["", false, undefined],
  ])("chooses for .%s (text %s): %s", (ext, isText, id) => {
    const registry = buildRegistry(modules(table), vi.fn());
    expect(registry.viewerFor({ ext, isText })?.id).toBe(id);
  });

  it("lets the id that sorts first keep a contested extension, with one warning each", () => {
    const warn = vi.fn();
    const registry = buildRegistry(modules([...table, ["zine", "pdf"], ["apple", "key"]]), warn);
    expect(registry.viewerFor({ ext: "pdf", isText: false })?.id).toBe("pdf");
    expect(registry.viewerFor({ ext: "key", isText: false })?.id).toBe("apple");
    expect(registry.viewerFor({ ext: "pages", isText: false })?.id).toBe("iwork");
    expect(warn.mock.calls).toEqual([
      [".key is claimed by both apple and iwork. Using apple."],
      [".pdf is claimed by both pdf and zine. Using pdf."],
    ]);
  });

  it("skips modules without a descriptor and works without a text viewer", () => {
    const registry = buildRegistry({ "./host/index.ts": {}, ...modules([["pdf", "pdf"]]) });
    expect(registry.viewers.map((v) => v.id)).toEqual(["pdf"]);
    expect(registry.viewerFor({ ext: "", isText: true })).toBeUndefined();
  });

  it("collects the viewer modules of this build", () => {
    const ids = viewers.map((v) => v.id);
    expect(ids).toEqual([...ids].sort());
    expect(ids).toContain("text");
    expect(viewerFor({ ext: "log", isText: true })?.label).toBe("Plain text");
    expect(viewerFor({ ext: "", isText: true })?.id).toBe("text");
    expect(viewerFor({ ext: "zzz", isText: false })).toBeUndefined();
  });
});
