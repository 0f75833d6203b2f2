import DOMPurify from "dompurify";
import { describe, expect, it } from "vitest";
import { cleanHtml } from "./sanitize";

describe("cleanHtml", () => {
  it("is untouched by hooks another library adds to the default instance", () => {
    const keepTarget = (node: Element) => node.setAttribute("target", "_blank");
    DOMPurify.addHook("afterSanitizeAttributes", keepTarget);
    try {
      const link = cleanHtml(`<a href="https://example.invalid/" target="_top">x</a>`).querySelector("a")!;
      expect(link.hasAttribute("target")).toBe(false);
    } finally {
      DOMPurify.removeHook("afterSanitizeAttributes", keepTarget);
    }
  });

  it("answers the cleaned tree, whose style text no later reading turns into markup", () => {
    const cleaned = cleanHtml(
      String.raw`<p>x</p><style>p{font-family:"\3c/style>\3cimg src=x onerror=alert(1)>"}</style>`,
    );
    expect(cleaned).toBeInstanceOf(DocumentFragment);
    expect(cleaned.querySelector("img")).toBeNull();
    const style = cleaned.querySelector("style")!;
    expect(style.textContent).toContain("font-family");
    expect(style.textContent).not.toContain("<");
    // Even serialised and parsed again the text stays inside the style element.
    const box = document.createElement("div");
    box.append(cleaned);
    const again = new DOMParser().parseFromString(box.innerHTML, "text/html").body;
    expect(again.querySelector("img")).toBeNull();
    expect(again.querySelectorAll("p")).toHaveLength(1);
  });

  it("drops the attributes the program gives a meaning of its own", () => {
    const cleaned = cleanHtml(
      `<header data-drag-region><h1 data-drag-region="">Title</h1></header><p data-note="n">x</p>`,
    );
    expect(cleaned.querySelector("[data-drag-region]")).toBeNull();
    expect(cleaned.querySelector("p")?.getAttribute("data-note")).toBe("n");
  });

  it("bounds SVG blurs", () => {
    const cleaned = cleanHtml(
      `<svg><filter id="f"><feGaussianBlur stdDeviation="900 900"/></filter><rect filter="url(#f)"/></svg>`,
    );
    expect(cleaned.querySelector("feGaussianBlur")?.getAttribute("stdDeviation")).toBe("16");
  });
});
