import { describe, expect, it } from "vitest";
import {
  FIRST_PART,
  openedElements,
  openingBounded,
  openingEnd,
  PART,
  parseMarkdown,
  parseParts,
  partsBounded,
} from "./parse";

const section = (i: number) =>
  `## Part ${i}\n\nText with *emphasis* and a [link][ref].\n\n- one\n- two\n\n\`\`\`js\nlet v${i} = ${i};\n\`\`\`\n\n`;
const sections = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => section(from + i)).join("");

describe("parseParts", () => {
  it("joins to the whole document's HTML, slugs unique across parts, references defined at the end", () => {
    const text = `# Intro\n\n${sections(0, 120)}## Part 1\n\n[ref]: https://example.org\n`;
    const parts = parseParts(text);
    expect(parts.length).toBeGreaterThan(text.length / PART - 1);
    expect(parts.join("")).toBe(parseMarkdown(text));
    expect(parts.join("")).toContain('data-kv-slug="part-1-1"');
    expect(parts.at(-2)).toContain('<a href="https://example.org">link</a>');
    // The first part holds about a screen and a half of text, whole blocks only.
    expect(parts[0].length).toBeGreaterThan(FIRST_PART / 2);
    expect(parts[0]).toMatch(/<\/(?:h2|p|ul|pre)>\n$/);
  });

  it("ends no part inside an element a raw HTML block opened", () => {
    const inside = `<div class="box">\n\n${sections(0, 60)}</div>\n\n`;
    const text = `${sections(0, 80)}${inside}${sections(200, 400)}`;
    const parts = parseParts(text);
    expect(parts.join("")).toBe(parseMarkdown(text));
    const holding = parts.filter((p) => p.includes('<div class="box">'));
    expect(holding).toHaveLength(1);
    expect(holding[0]).toContain("</div>");
    expect(parts.indexOf(holding[0])).toBeGreaterThan(0);
    expect(parts.length).toBeGreaterThan(parts.indexOf(holding[0]) + 1);
  });

  it("answers one part for a short or empty text", () => {
    expect(parseParts("")).toEqual([""]);
    expect(parseParts("# A\n")).toEqual(['<h1 data-kv-slug="a">A</h1>\n']);
  });
});

describe("the opening", () => {
  it("ends at a heading after a blank line outside fences, and is the first part when nothing later changes it", () => {
    const fenced = "```\n\n## Not a heading\n```\n\n";
    const text = `${sections(0, 54)}${fenced}${sections(54, 300)}`.replace(/\n/g, "\r\n");
    const opening = openingBounded(text);
    const parts = partsBounded(text);
    expect(opening).toBe(parts[0]);
    expect(opening).toContain("## Not a heading");
    expect(parts.join("")).toBe(parseMarkdown(text));
    const lf = text.replace(/\r\n/g, "\n");
    const end = openingEnd(lf)!;
    expect(end).toBeGreaterThanOrEqual(FIRST_PART);
    expect(lf.slice(end)).toMatch(/^## Part \d+\n/);
  });

  it.each([
    ["a short text", sections(0, 20)],
    ["a text without headings far enough", "text\n\n".repeat(20_000)],
    ["a text refused", `${sections(0, 100)}${"> ".repeat(40)}deep\n`],
  ])("is not there for %s", (_, text) => {
    expect(openingBounded(text)).toBeUndefined();
  });
});

describe("openedElements", () => {
  it.each([
    ["<div><p>a</p>", 1],
    ["</div>", -1],
    ['<div title="a>b">', 1],
    ["<br><img src=x><hr/><input>", 0],
    ["<svg><path d='M0' /></svg>", 0],
    ["<!-- <div> --><details>", 1],
    ["<!-- <div> unclosed", 0],
    ["a < b and <div", 0],
  ])("%s opens %i", (html, open) => {
    expect(openedElements(html)).toBe(open);
  });
});
