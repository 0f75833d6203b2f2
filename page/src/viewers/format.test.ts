import { afterAll, describe, expect, it } from "vitest";
import { formatCount, formatSize, setNumberFormat } from "./format";

describe("formatSize", () => {
  it.each([
    [0, "0 bytes"],
    [1, "1 bytes"],
    [1023, "1023 bytes"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [52428800, "50.0 MB"],
  ])("%d bytes show as %s", (bytes, text) => expect(formatSize(bytes)).toBe(text));
});

describe("formatCount", () => {
  const previous = setNumberFormat(new Intl.NumberFormat("en-US"));
  afterAll(() => setNumberFormat(previous));

  it.each([
    [1, "sheet", undefined, "1 sheet"],
    [2, "entry", "entries", "2 entries"],
    [1234, "word", undefined, "1,234 words"],
    [0, "row", undefined, "0 rows"],
    [700000, "line", undefined, "700,000 lines"],
  ])("%d %s", (n, unit, plural, text) => expect(formatCount(n, unit, plural)).toBe(text));

  it("groups digits the way the number format in use does", () => {
    setNumberFormat(new Intl.NumberFormat("de-DE"));
    expect(formatCount(1234, "word")).toBe("1.234 words");
    setNumberFormat(new Intl.NumberFormat("en-US"));
  });
});
