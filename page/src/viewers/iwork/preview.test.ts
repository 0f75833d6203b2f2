import { declareSize } from "../../testing/declaredSize";
import { zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { appName, previewOf } from "./preview";

const member = (text: string) => new TextEncoder().encode(text);
const zip = (names: string[]) => zipSync(Object.fromEntries(names.map((n) => [n, member(n)])), { level: 0 });
const read = (bytes: Uint8Array, ext: string) => {
  try {
    return new TextDecoder().decode(previewOf(bytes, appName(ext)));
  } catch (error) {
    return (error as Error).message;
  }
};

const declaring = (bytes: Uint8Array, size: number) => declareSize(bytes, size);

describe("previewOf", () => {
  it.each([
    [["QuickLook/Thumbnail.jpg", "preview.jpg"], "pages", "preview.jpg"],
    [["preview-micro.jpg", "QuickLook/Thumbnail.jpg"], "numbers", "QuickLook/Thumbnail.jpg"],
    [["preview-micro.jpg", "Preview.jpg"], "key", "preview-micro.jpg"],
    [["Index/Document.iwa"], "numbers", "This Numbers file has no preview picture inside it."],
    [["Index/Document.iwa"], "xyz", "This iWork file has no preview picture inside it."],
  ])("%j in a .%s gives %s", (names, ext, result) => {
    expect(read(zip(names), ext)).toBe(result);
  });

  it.each([
    ["random bytes", new Uint8Array(4096).map((_, i) => (i * 31) % 256), "key", "Keynote"],
    ["an empty file", new Uint8Array(0), "pages", "Pages"],
  ])("calls %s unreadable", (_, bytes, ext, app) => {
    expect(read(bytes, ext)).toBe(`This ${app} file could not be read. Save it again in ${app} to show it here.`);
  });

  it("refuses a preview declared over its limit and inflates only the one shown", () => {
    const large = "This Keynote file's preview picture unpacks to more than 32 MB, too large to show.";
    expect(read(declaring(zip(["preview.jpg"]), 2 ** 31), "key")).toBe(large);
    expect(read(declaring(zip(["preview.jpg"]), 33 * 2 ** 20), "key")).toBe(large);
    // A lesser preview declared huge is never inflated when a better one is there.
    expect(read(declaring(zip(["preview.jpg", "preview-micro.jpg"]), 2 ** 31), "key")).toBe("preview.jpg");
    expect(() => previewOf(zip(["preview.jpg"]), "Pages", 4)).toThrow(
      "This Pages file's preview picture unpacks to more than 0 MB, too large to show.",
    );
  });
});
