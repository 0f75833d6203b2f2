import { describe, expect, it } from "vitest";
import { svgHasSize } from "./svgSize";

const svg = (attributes: string) => `<svg xmlns="http://www.w3.org/2000/svg" ${attributes}><rect/></svg>`;

describe("svgHasSize", () => {
  it.each([
    ["no size at all", svg(""), false],
    ["a viewBox only", svg('viewBox="0 0 40 20"'), false],
    ["a width only", svg('width="80" viewBox="0 0 40 20"'), false],
    ["percentages", svg('width="100%" height="100%" viewBox="0 0 40 20"'), false],
    ["not XML", "<svg width='40' height='20'>", false],
    ["another root element", '<html width="40" height="20"/>', false],
    ["plain numbers", svg('width="40" height="20"'), true],
    ["px and cm", svg('width="40px" height="2cm"'), true],
  ])("%s → %s", (_, text, expected) => {
    expect(svgHasSize(text)).toBe(expected);
  });
});
