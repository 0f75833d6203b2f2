import { declareSize } from "../../testing/declaredSize";
import { unzipSync, zipSync } from "fflate";
import { describe, expect, it, vi } from "vitest";
import { boundedPackage, renderDocx } from "./render";

const parseAsync = vi.hoisted(() => vi.fn(async () => ({})));
vi.mock("docx-preview", () => ({ parseAsync, renderDocument: vi.fn(async () => []) }));

/** A zip whose one member says it unpacks to declared bytes. */
function lyingZip(name: string, data: Uint8Array, declared: number): Uint8Array {
  return declareSize(zipSync({ [name]: data }), declared, { local: true });
}

describe("Word package guard", () => {
  it("hands on a member no larger than it declares", async () => {
    const zip = lyingZip("word/document.xml", new Uint8Array(1024 * 1024), 10);
    expect(unzipSync(boundedPackage(zip).zip)["word/document.xml"]).toHaveLength(10);
    await renderDocx(zip.buffer as ArrayBuffer);
    const handed = parseAsync.mock.calls[0] as unknown as [Uint8Array];
    expect(unzipSync(handed[0])["word/document.xml"]).toHaveLength(10);
  });

  it("refuses a package declaring more than the limit", () => {
    const zip = zipSync({ "word/document.xml": new Uint8Array(4096), "word/styles.xml": new Uint8Array(4096) });
    expect(() => boundedPackage(zip, 6000)).toThrow(/unpacks to more than/);
    expect(unzipSync(boundedPackage(zip, 8192).zip)["word/styles.xml"]).toHaveLength(4096);
  });
});
