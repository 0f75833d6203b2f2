import { describe, expect, it } from "vitest";
import { chunkText } from "./chunks";

const lines = (n: number, width = 50) => Array.from({ length: n }, (_, i) => `${i}`.padEnd(width, "x") + "\n").join("");

function check(text: string, size: number) {
  const blocks = chunkText(text, size);
  expect(blocks.map((b) => b.text).join("")).toBe(text);
  let at = 0;
  for (const block of blocks) {
    expect(block.start).toBe(at);
    expect(block.text.length).toBeGreaterThan(0);
    expect(block.text.length).toBeLessThanOrEqual(size);
    at += block.text.length;
  }
  return blocks;
}

const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

describe("chunkText", () => {
  it.each([
    ["empty", "", 0],
    ["short", "a\nb", 1],
    ["lines with a final feed", lines(4000), 4],
    ["lines without a final feed", lines(4000).slice(0, -1), 4],
    ["one 200 KB line", "y".repeat(200 * 1024), 4],
    ["CRLF lines", lines(4000).replaceAll("\n", "\r\n"), 4],
  ])("%s: covers the text in order", (_, text, count) => {
    expect(check(text, 65536)).toHaveLength(count);
  });

  it("cuts after a line feed when the window holds one", () => {
    const blocks = check(lines(100, 9), 95);
    for (const block of blocks.slice(0, -1)) expect(block.text.endsWith("\n")).toBe(true);
    const crlf = check(lines(100, 9).replaceAll("\n", "\r\n"), 95);
    for (const block of crlf.slice(0, -1)) expect(block.text.endsWith("\r\n")).toBe(true);
  });

  it("never splits a surrogate pair in a long line", () => {
    const text = "a" + "\u{1F600}".repeat(100);
    const blocks = check(text, 10);
    expect(blocks.length).toBeGreaterThan(10);
    for (const block of blocks) expect(block.text).not.toMatch(loneSurrogate);
  });

  it("keeps earlier blocks when text is appended", () => {
    const before = lines(5000);
    const after = before + "tick\n".repeat(30);
    const old = chunkText(before);
    const fresh = chunkText(after);
    expect(fresh.slice(0, old.length - 1)).toEqual(old.slice(0, -1));
    expect(fresh.at(-1)!.text.endsWith("tick\n")).toBe(true);
  });
});
