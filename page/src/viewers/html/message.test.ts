import { describe, expect, it } from "vitest";
import { cleanMessageHtml } from "./sanitize";

const web = "https://127.0.0.1:9";
const hold = (html: string, remote = false) => {
  const { root, held } = cleanMessageHtml(html, {
    remote,
    holdPicture: (img) => img.classList.add("mail-held"),
  });
  const box = document.createElement("div");
  box.append(root);
  return { held, html: box.innerHTML, box };
};

describe("the hold on pictures from the web", () => {
  // Each row: one reference written the way a sender would hide it.
  it.each([
    ["plain", `<img src="${web}/a.png">`],
    ["capitals", `<img src="HTTPS://127.0.0.1:9/a.png">`],
    ["leading blanks", `<img src="  ${web}/a.png">`],
    ["backslashes", String.raw`<img src="https:\\127.0.0.1:9\a.png">`],
    ["no slashes", `<img src="https:127.0.0.1:9/a.png">`],
    ["a tab in the scheme", `<img src="ht&#9;tps://127.0.0.1:9/a.png">`],
    ["network path", `<img src="//127.0.0.1:9/a.png">`],
    ["srcset beside a local src", `<img src="data:image/png;base64,AA==" srcset="${web}/a.png 1x">`],
    ["picture source", `<picture><source srcset="${web}/a.png"><img alt="x"></picture>`],
    ["SVG image href", `<svg><image href="${web}/a.png"/></svg>`],
    [
      "SVG image xlink:href",
      `<svg xmlns:xlink="http://www.w3.org/1999/xlink"><image xlink:href="${web}/a.png"/></svg>`,
    ],
    ["SVG feImage", `<svg><filter id="f"><feImage href="${web}/a.png"/></filter></svg>`],
    ["table background", `<table><tr><td background="${web}/a.png">x</td></tr></table>`],
    ["style attribute", `<div style="background:url(${web}/a.png)">x</div>`],
    ["style element", `<style>.a{background:url("${web}/a.png")}</style><div class="a">x</div>`],
  ])("%s is held, counted once and gone from the tree", (_, html) => {
    const { held, html: out } = hold(html);
    expect(held).toBe(1);
    expect(out).not.toMatch(/127\.0\.0\.1/);
  });

  it("with pictures allowed, the web references stay", () => {
    const { held, html } = hold(`<img src="${web}/a.png"><div style="background:url(${web}/b.png)">x</div>`, true);
    expect(held).toBe(0);
    expect(html).toContain(`${web}/a.png`);
    expect(html).toContain(`${web}/b.png`);
  });

  it("a held picture keeps its place as a placeholder", () => {
    const { box } = hold(`<img src="${web}/a.png" alt="logo">`);
    expect(box.querySelector("img")!.className).toBe("mail-held");
    expect(box.querySelector("img")!.hasAttribute("src")).toBe(false);
  });

  it("a style element with three references counts once", () => {
    const css = [1, 2, 3].map((n) => `.a${n}{background:url(${web}/${n}.png)}`).join("");
    expect(hold(`<style>${css}</style><p class="a1">x</p>`).held).toBe(1);
  });

  it.each([
    ["inline data", `<img src="data:image/png;base64,AA==">`, "data:image/png"],
    ["a link", `<a href="${web}/page">x</a>`, `${web}/page`],
  ])("%s is kept and not counted", (_, html, kept) => {
    const out = hold(html);
    expect(out.held).toBe(0);
    expect(out.html).toContain(kept);
  });

  it.each([
    ["javascript:", `<img src="javascript:alert(1)">`],
    ["a page-relative address", `<img src="a.png">`],
    ["file:", `<img src="file:///etc/passwd">`],
  ])("%s is dropped without a banner", (_, html) => {
    const out = hold(html);
    expect(out.held).toBe(0);
    expect(out.box.querySelector("img")!.hasAttribute("src")).toBe(false);
  });
});

describe("a message's styles", () => {
  it.each([
    ["in the head", "<html><head><style>p{color:red}</style></head><body><p>x</p></body></html>"],
    ["at the start of a fragment", "<style>p{color:red}</style><p>x</p>"],
    ["wrapped in a comment", "<style><!-- p{color:red} --></style><p>x</p>"],
  ])("a style element %s is kept", (_, html) => {
    const { box } = hold(html);
    expect(box.querySelectorAll("style")).toHaveLength(1);
    expect(box.querySelector("style")!.textContent).toMatch(/color:\s*red/);
  });

  it("drops @font-face and never keeps markup in style text", () => {
    const { box } = hold(
      `<style>@font-face{font-family:X;src:url(data:font/ttf;base64,AA==)} p::after{content:"<3"}</style><p>x</p>`,
    );
    const text = box.querySelector("style")?.textContent ?? "";
    expect(text).not.toContain("font-face");
    expect(text).not.toContain("<");
  });

  it("forbids active and document-level elements", () => {
    const { box } = hold(
      `<script>x</script><iframe></iframe><form><input></form><link rel="stylesheet" href="${web}/s.css"><base href="${web}/"><video></video><p>kept</p>`,
    );
    expect(box.querySelectorAll("script,iframe,form,input,link,base,video")).toHaveLength(0);
    expect(box.textContent).toContain("kept");
  });
});
