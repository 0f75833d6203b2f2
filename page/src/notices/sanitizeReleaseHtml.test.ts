import { describe, expect, it } from "vitest";
import { releaseNotesUrl } from "./releaseNotesUrl";
import { sanitizeReleaseHtml } from "./sanitizeReleaseHtml";

describe("sanitizeReleaseHtml", () => {
  it.each([
    ["<p>a</p><script>x()</script>", "<p>a</p>"],
    ['<p onclick="x()">a</p>', "<p>a</p>"],
    ['<a href="javascript:alert(1)">js</a>', "<a>js</a>"],
    ['<a href="http://x/">h</a>', "<a>h</a>"],
    ['<img src="data:image/png;base64,AA">', ""],
    ['<a href="/docs/x">x</a>', '<a href="https://example.org/docs/x">x</a>'],
    ['<img src="https://cdn.example.net/a.png">', '<img src="https://cdn.example.net/a.png" alt="">'],
    ['<a name="top">t</a>', "<a>t</a>"],
    ['<img alt="n">', ""],
    ["<div><span>t</span></div>", "t"],
    ["<h1>t</h1>", "t"],
    ['<svg><a href="https://x/">s</a></svg>t', "t"],
    ["<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", ""],
    ['<noscript><p title="</noscript><img src=x onerror=alert(1)>"></p></noscript>', "<p></p>"],
    ["<p>a</p></div><p>b</p>", "<p>a</p><p>b</p>"],
    ["<!-- c --><p>&amp;</p>", "<!-- c --><p>&amp;</p>"],
  ])("%s", (input, output) => {
    expect(sanitizeReleaseHtml(input, "https://example.org")).toBe(output);
  });

  it("keeps the site's own origin on a loopback base, and nothing relative without a base", () => {
    const loop = "http://127.0.0.1:18431";
    expect(sanitizeReleaseHtml('<a href="/docs/x">x</a>', loop)).toBe(`<a href="${loop}/docs/x">x</a>`);
    expect(sanitizeReleaseHtml('<a href="http://x/">h</a>', loop)).toBe("<a>h</a>");
    expect(sanitizeReleaseHtml('<a href="/docs/x">x</a>', "")).toBe("<a>x</a>");
  });
});

describe("releaseNotesUrl", () => {
  it.each([
    ["0.2.1", "/docs/releases/0-2-1/"],
    ["0.3", "/docs/releases/0-3-0/"],
    ["01.2.3", "/docs/releases/01-2-3/"],
    ["1.0.0-beta", "/docs/releases/latest/"],
    ["1", "/docs/releases/latest/"],
    ["1.2.3.4", "/docs/releases/latest/"],
    ["", "/docs/releases/latest/"],
  ])("%s", (version, path) => {
    expect(releaseNotesUrl(version, "https://s.example")).toBe("https://s.example" + path);
  });
});
