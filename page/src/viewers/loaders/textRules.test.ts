import { describe, expect, it } from "vitest";
import { decodeText, NOT_TEXT, refusalOf, TEXT_LIMIT, TEXT_PROBE, TOO_BIG_TEXT } from "./textRules";

const bytes = (...parts: Array<string | number[]>) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...Buffer.from(part, "latin1")] : part)));

function withZeroAt(index: number, length = TEXT_PROBE + 10): Uint8Array {
  const out = new Uint8Array(length).fill(0x61);
  out[index] = 0;
  return out;
}

// What the shell's text read answers for the same bytes.
describe("decodeText", () => {
  it.each<[string, Uint8Array, { text: string } | { refused: string }]>([
    ["an empty file", bytes(), { text: "" }],
    ["plain ASCII", bytes("a\nb\n"), { text: "a\nb\n" }],
    ["only a byte-order mark", bytes([0xef, 0xbb, 0xbf]), { text: "" }],
    ["two marks: the second stays", bytes([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf], "x"), { text: "\uFEFFx" }],
    ["a mark cut short", bytes([0xef, 0xbb]), { text: "\uFFFD" }],
    ["Latin-1 bytes", bytes("caf\xe9 na\xefve"), { text: "caf\uFFFD na\uFFFDve" }],
    ["valid UTF-8", bytes([0x63, 0x61, 0x66, 0xc3, 0xa9]), { text: "café" }],
    ["a truncated three-byte sequence", bytes([0xe2, 0x82], "x"), { text: "\uFFFDx" }],
    ["a truncated four-byte sequence at the end", bytes("x", [0xf0, 0x9f, 0x98]), { text: "x\uFFFD" }],
    ["an encoded surrogate", bytes([0xed, 0xa0, 0x80]), { text: "\uFFFD\uFFFD\uFFFD" }],
    ["an overlong slash", bytes([0xc0, 0xaf]), { text: "\uFFFD\uFFFD" }],
    ["a byte above F4", bytes([0xf5, 0x80], "x"), { text: "\uFFFD\uFFFDx" }],
    ["UTF-16 with ASCII content", bytes([0xff, 0xfe, 0x61, 0, 0x62, 0]), { refused: NOT_TEXT }],
    ["a zero byte at the start", withZeroAt(0), { refused: NOT_TEXT }],
    ["a zero byte as the last probed byte", withZeroAt(TEXT_PROBE - 1), { refused: NOT_TEXT }],
  ])("%s", (_name, input, expected) => {
    expect(decodeText(input)).toEqual(expected);
  });

  it("reads a file whose only zero byte lies just past the probe", () => {
    const answer = decodeText(withZeroAt(TEXT_PROBE));
    expect("text" in answer && answer.text.charCodeAt(TEXT_PROBE)).toBe(0);
  });
});

describe("refusalOf", () => {
  it.each<[number, Uint8Array, string | undefined]>([
    [TEXT_LIMIT, bytes("text"), undefined],
    [TEXT_LIMIT + 1, bytes("text"), TOO_BIG_TEXT],
    [TEXT_LIMIT + 1, bytes([0]), TOO_BIG_TEXT],
    [20, bytes("ab", [0]), NOT_TEXT],
  ])("%d bytes: %s", (size, head, expected) => {
    expect(refusalOf(size, head)).toBe(expected);
  });
});
