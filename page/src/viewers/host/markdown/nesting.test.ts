import { describe, expect, it } from "vitest";
import { MAX_EMPHASIS_MARKS, MAX_NESTING, TOO_DEEP, TOO_MANY_MARKS, lineNesting, nestingRefusal } from "./nesting";
import { MarkdownRefused, NOT_RENDERED, parseBounded } from "./parse";

const deep = MAX_NESTING + 1;

describe("lineNesting", () => {
  it.each([
    ["plain text", 0],
    ["> quote", 1],
    ["> > > three", 3],
    [">>>tight", 3],
    ["- item", 1],
    ["1. > - mixed", 3],
    ["    - indented item", 3],
    ["    code, not a list", 0],
    ["---", 0],
    ["-not a list", 0],
    ["2024. a year", 1],
    ["1234567890. too long a number", 0],
  ])("%j → %i", (line, depth) => {
    expect(lineNesting(line)).toBe(depth);
  });
});

describe("nestingRefusal", () => {
  it.each([
    ["a deep quote", ">".repeat(48_000) + " a\n", TOO_DEEP],
    ["a deep quote with spaces", "> ".repeat(deep) + "a", TOO_DEEP],
    ["a deep list", Array.from({ length: deep + 1 }, (_, i) => "  ".repeat(i) + "- a").join("\n"), TOO_DEEP],
    ["quotes and lists", "> - ".repeat(deep / 2 + 1) + "a", TOO_DEEP],
    ["emphasis marks in one paragraph", "*a".repeat(24_000), TOO_MANY_MARKS],
    ["underscores over several lines", ("_a".repeat(100) + "\n").repeat(MAX_EMPHASIS_MARKS / 100 + 1), TOO_MANY_MARKS],
    ["as deep as allowed", "> ".repeat(MAX_NESTING) + "a", undefined],
    ["marks spread over paragraphs", ("*a* ".repeat(200) + "\n\n").repeat(50), undefined],
    ["a long rule", "_".repeat(5000) + "\n\n" + "* ".repeat(MAX_EMPHASIS_MARKS + 1), undefined],
    ["marks in table rows", ("| " + "_a_ | ".repeat(50) + "\n").repeat(50), undefined],
    ["a deep fenced block", "```\n" + "> ".repeat(deep) + "\n" + "_".repeat(5000) + "\n```\n# After", undefined],
  ])("%s", (_, text, refusal) => {
    expect(nestingRefusal(text)).toBe(refusal);
  });

  it("still looks after a fenced block", () => {
    expect(nestingRefusal("```\ncode\n```\n" + "> ".repeat(deep) + "a")).toBe(TOO_DEEP);
  });
});

describe("parseBounded", () => {
  it("refuses with the viewer's own sentence, never the parser's", () => {
    expect(() => parseBounded("> ".repeat(deep) + "a")).toThrow(new MarkdownRefused(TOO_DEEP));
    expect(parseBounded("> ".repeat(MAX_NESTING) + "a")).toContain("<blockquote>");
    expect(NOT_RENDERED).not.toMatch(/report|marked/i);
  });
});
