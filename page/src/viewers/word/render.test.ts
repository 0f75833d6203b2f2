import { unzipSync, zipSync } from "fflate";
import { describe, expect, it, vi } from "vitest";
import { boundedPackage, renderDocx } from "./render";

const parseAsync = vi.hoisted(() => vi.fn(async () => ({})));
vi.mock("docx-preview", () => ({ parseAsync, renderDocument: vi.fn(async () => []) }));

/** A zip whose one member says it unpacks to declared bytes. */
function lyingZip(name: string, data: Uint8Array, declared: number): Uint8Array {
  const zip = zipSync({ [name]: data });
  const view = new DataView(zip.buffer);
  for (let at = 0; at + 4 <= zip.length; at++) {
    const sig = view.getUint32(at, true);
    if (sig === 0x04034b50) view.setUint32(at + 22, declared, true);
    if (sig === 0x02014b50) view.setUint32(at + 24, declared, true);
  }
  return zip;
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
