import { describe, expect, it } from "vitest";
import { cleanNodes, cleanNodesInBatches } from "./sanitize";

const paragraphs = (n: number, html: (i: number) => string) => Array.from({ length: n }, (_, i) => html(i)).join("");

const SVG_PICTURE = "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg'/%3E";

// Each input is long enough to be cut into many batches at the sizes below.
const inputs: [string, string][] = [
  [
    "pages of styled paragraphs",
    `<div class="desk"><section class="page"><article>${paragraphs(
      40,
      (i) =>
        `<p style="margin: ${i}px; position: fixed; font-size: 900px; color: red"><span style="background: url(https://example.invalid/${i}.png)">P${i}</span></p>`,
    )}</article></section></div>`,
  ],
  [
    "style elements, fonts and rules, between the blocks",
    `<style>@font-face { font-family: A; src: url(data:,a); }</style><div>${paragraphs(
      30,
      (i) =>
        `<p>${i}</p>${i % 7 === 0 ? `<style>p.c${i} { color: blue; background: url(https://example.invalid/) }</style><style>@font-face { font-family: F${i}; src: url(data:,x); }</style>` : ""}`,
    )}</div>`,
  ],
  [
    "SVG pictures held for the SVG door, inline SVG and remote pictures",
    `<section>${paragraphs(
      30,
      (i) =>
        `<p><img src="${SVG_PICTURE}" alt="s${i}"><img src="https://example.invalid/${i}.png" alt="r${i}"><img src="https://example.invalid/x.png"><svg width="10"><image href="${SVG_PICTURE}"/><use href="https://example.invalid/#a"/><rect fill="url(https://example.invalid/#g)"/><feGaussianBlur stdDeviation="900"/></svg></p>`,
    )}</section>`,
  ],
  [
    "links of every kind",
    `<div>${paragraphs(
      30,
      (i) =>
        `<p><a href="https://example.invalid/${i}">web</a> <a href="#b${i}" id="a${i}">here</a> <a href="javascript:alert(${i})">js</a> <a href="other${i}.docx" onclick="x()">file</a></p>`,
    )}</div>`,
  ],
  [
    "nested tables across batch boundaries",
    `<div>${paragraphs(
      12,
      (i) =>
        `<p>${i}</p><table><tbody><tr><td><div>${paragraphs(8, (j) => `<p>${i}.${j}</p>`)}</div><table><tbody><tr><td>inner ${i}<table><tbody><tr><td>deep</td></tr></tbody></table></td></tr></tbody></table></td><td>${paragraphs(6, (j) => `<div>c${j}</div>`)}</td></tr></tbody></table>`,
    )}</div>`,
  ],
  [
    "what cleaning takes away or unwraps, at a batch's edges",
    `text before<div>${paragraphs(
      25,
      (i) =>
        `<x-wrap><p>kept ${i}</p><b>bold</b></x-wrap><iframe src="https://example.invalid/"></iframe><script>alert(${i})</script><form><input value="${i}"></form><p data-drag-region data-svg-src="${SVG_PICTURE}">own ${i}</p><math><mi>x</mi></math><svg><foreignObject><p>fo</p></foreignObject></svg><!-- c${i} -->`,
    )}</div>text after`,
  ],
];

function build(html: string): Node[] {
  const box = document.createElement("div");
  box.innerHTML = html;
  // An HTML block under an SVG element, as no parser would make it.
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "g");
  const lost = document.createElement("div");
  lost.innerHTML = paragraphs(5, (i) => `<p>lost ${i}</p>`);
  svg.append(lost);
  box.querySelector("div, section")?.append(svg);
  return [...box.childNodes];
}

const html = (nodes: Node[]) => {
  const box = document.createElement("div");
  box.append(...nodes.map((n) => document.adoptNode(n)));
  return box.innerHTML;
};

// The font rules taken out before the address filter, in the order they stand.
const hoisting = (taken: string[]) => (root: Element) => {
  for (const style of [...root.querySelectorAll("style")]) {
    if (!/@font-face/.test(style.textContent ?? "")) continue;
    taken.push(style.textContent ?? "");
    style.remove();
  }
};

describe("cleanNodesInBatches", () => {
  it.each(inputs)("cleans %s exactly as one call does", async (_, input) => {
    const onceTaken: string[] = [];
    const once = html(
      cleanNodes(build(input), { forbidTags: ["iframe", "form", "input"], prepare: hoisting(onceTaken) }),
    );
    expect(once).not.toMatch(/<script|src="https:/);
    for (const batchSize of [1, 3, 17, 100]) {
      let pauses = 0;
      const taken: string[] = [];
      const batched = await cleanNodesInBatches(build(input), {
        forbidTags: ["iframe", "form", "input"],
        prepare: hoisting(taken),
        pause: async () => void pauses++,
        batchSize,
        budget: 0,
      });
      expect(html(batched)).toBe(once);
      expect(taken).toEqual(onceTaken);
      expect(pauses).toBeGreaterThan(1);
    }
  });
});
