import { render, waitFor } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { prepareSvg } from "./svgPrepass";
import { renderMarkdown } from "./markdown/render";
import { checkSvgPicturesIn, isSvgAddress, useCheckedSvgPictures } from "./svgPictures";

const bomb = `<!DOCTYPE svg [<!ENTITY a "&b;&b;"><!ENTITY b "&a;">]><svg xmlns="http://www.w3.org/2000/svg">&a;</svg>`;
const plain = `<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>`;

function Page({ html }: { html: string }) {
  const root = useRef<HTMLDivElement>(null);
  useCheckedSvgPictures(root, html);
  return <div ref={root} dangerouslySetInnerHTML={{ __html: html }} />;
}

afterEach(() => vi.unstubAllGlobals());

describe("SVG pictures in a document", () => {
  it.each([
    ["asset://localhost/%2Fhome%2Fann%2Fa.svg?v=1", true],
    ["asset://localhost/%2Fhome%2Fann%2FA.SVG", true],
    ["data:image/svg+xml;base64,PHN2Zy8+", true],
    ["DATA:image/svg+xml,<svg/>", true],
    ["asset://localhost/%2Fhome%2Fann%2Fa.png", false],
    ["asset://localhost/%2Fhome%2Fann%2Fa.png?x=.svg", false],
    ["data:image/png;base64,AAAA", false],
  ])("%s is an SVG address: %s", (url, expected) => {
    expect(isSvgAddress(url)).toBe(expected);
  });

  it("hold back local and inline SVGs from the rendered HTML; other pictures keep their source", () => {
    const box = document.createElement("div");
    box.append(
      renderMarkdown(
        '![a](pics/a.svg) ![b](pics/b.png) <img src="data:image/svg+xml,%3Csvg/%3E" alt="c"> <img src="pics/e.png" srcset="asset://localhost/%2Fd.svg 2x" alt="d">',
        "/home/ann/notes",
        { localPictures: true },
      ),
    );
    const [a, b, c, d] = box.querySelectorAll("img");
    expect(a.hasAttribute("src")).toBe(false);
    expect(a.getAttribute("data-svg-src")).toBe("asset://localhost/%2Fhome%2Fann%2Fnotes%2Fpics%2Fa.svg");
    expect(b.getAttribute("src")).toBe("asset://localhost/%2Fhome%2Fann%2Fnotes%2Fpics%2Fb.png");
    expect(c.hasAttribute("src")).toBe(false);
    expect([d.hasAttribute("srcset"), d.getAttribute("src")]).toEqual([
      false,
      "asset://localhost/%2Fhome%2Fann%2Fnotes%2Fpics%2Fe.png",
    ]);
  });

  it("show a checked SVG from a blob and leave a refused one empty", async () => {
    class CheckWorker {
      onmessage: ((event: { data: unknown }) => void) | null = null;
      postMessage(data: ArrayBuffer) {
        queueMicrotask(() => this.onmessage?.({ data: prepareSvg(new Uint8Array(data)) }));
      }
      terminate() {}
    }
    vi.stubGlobal("Worker", CheckWorker);
    vi.stubGlobal(
      "URL",
      Object.assign(URL, { createObjectURL: vi.fn(() => "blob:kelvara/ok"), revokeObjectURL: vi.fn() }),
    );
    vi.stubGlobal(
      "fetch",
      vi.fn(async (url: string) => new Response(url.includes("bomb") ? bomb : plain)),
    );
    const { container, unmount } = render(
      <Page
        html={'<img data-svg-src="asset://localhost/%2Fok.svg"><img data-svg-src="asset://localhost/%2Fbomb.svg">'}
      />,
    );
    const [ok, refused] = container.querySelectorAll("img");
    await waitFor(() => expect(ok.getAttribute("src")).toBe("blob:kelvara/ok"), { timeout: 10000 });
    expect(refused.hasAttribute("src")).toBe(false);
    unmount();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:kelvara/ok");
  });
});

describe("SVG pictures inside an SVG shown as a picture", () => {
  it("come back checked and inline, without SVG pictures of their own; refused ones lose their address", async () => {
    class CheckWorker {
      onmessage: ((event: { data: unknown }) => void) | null = null;
      postMessage(data: ArrayBuffer) {
        queueMicrotask(() => this.onmessage?.({ data: prepareSvg(new Uint8Array(data)) }));
      }
      terminate() {}
    }
    vi.stubGlobal("Worker", CheckWorker);
    const inline = (svg: string) => `data:image/svg+xml;base64,${btoa(svg)}`;
    const nested = `<svg xmlns="http://www.w3.org/2000/svg"><image href="${inline(plain)}"/><rect/></svg>`;
    const root = new DOMParser().parseFromString(
      `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">` +
        `<image href="${inline(bomb)}"/><image xlink:href="${inline(nested)}"/><image href="data:image/png;base64,AAAA"/></svg>`,
      "image/svg+xml",
    ).documentElement;
    await checkSvgPicturesIn(root);
    const [refused, kept, raster] = root.querySelectorAll("image");
    expect(refused.hasAttribute("href")).toBe(false);
    const url = kept.getAttributeNS("http://www.w3.org/1999/xlink", "href")!;
    const text = atob(url.replace("data:image/svg+xml;base64,", ""));
    expect(text).toContain("<rect");
    expect(text).not.toContain("href");
    expect(raster.getAttribute("href")).toBe("data:image/png;base64,AAAA");
  });
});
