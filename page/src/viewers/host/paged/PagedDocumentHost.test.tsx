import { act, render, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../../types";
import { PagedDocumentHost, type PageRender } from "./PagedDocumentHost";

const openUrl = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock("../../../ground/bridge", async (original) => ({
  ...(await original<typeof import("../../../ground/bridge")>()),
  opener: { openUrl },
}));
const loaded = vi.hoisted(() => ({ state: "ready", value: new ArrayBuffer(1) }));
vi.mock("../../loaders", async (original) => ({
  ...(await original<typeof import("../../loaders")>()),
  useDocumentBytes: () => loaded,
}));

const hoisted = vi.hoisted(() => ({ rules: "" }));
vi.mock("./fonts", () => ({ hoistFontFaces: () => hoisted.rules }));

const doc: DocumentInfo = { path: "/docs/a.docx", name: "a.docx", ext: "docx", size: 1, modified: 0, isText: false };

function nodes(html: string): Node[] {
  const div = document.createElement("div");
  div.innerHTML = html;
  return [...div.childNodes];
}

const shadowOf = (container: HTMLElement) => container.querySelector(".word-pages")!.shadowRoot!;

describe("PagedDocumentHost", () => {
  it("drops a superseded render and keeps the later one", async () => {
    let finishSlow: (n: Node[]) => void = () => {};
    const slow: PageRender = () => new Promise((resolve) => (finishSlow = resolve));
    const fast: PageRender = async () => nodes("<p>B</p>");
    const onOpenPath = vi.fn();
    const view = render(<PagedDocumentHost doc={doc} zoom={1} onOpenPath={onOpenPath} render={slow} />);
    view.rerender(<PagedDocumentHost doc={doc} zoom={1} onOpenPath={onOpenPath} render={fast} />);
    await waitFor(() => expect(shadowOf(view.container).textContent).toContain("B"));
    await act(async () => finishSlow(nodes("<p>A</p>")));
    expect(shadowOf(view.container).textContent).toContain("B");
    expect(shadowOf(view.container).textContent).not.toContain("A");
    view.unmount();
  });

  it("puts the document's fonts in the page's head while it is shown", async () => {
    hoisted.rules = "@font-face { font-family: Zed; src: url(data:,); }";
    try {
      const view = render(
        <PagedDocumentHost doc={doc} zoom={1} onOpenPath={vi.fn()} render={async () => nodes("<p>F</p>")} />,
      );
      await waitFor(() => expect(shadowOf(view.container).textContent).toContain("F"));
      const fonts = document.head.querySelectorAll("style[data-word-fonts]");
      expect([...fonts].map((f) => f.textContent)).toEqual([hoisted.rules]);
      view.unmount();
      expect(document.head.querySelector("[data-word-fonts]")).toBeNull();
    } finally {
      hoisted.rules = "";
    }
  });

  it("routes links from inside the shadow root", async () => {
    const html =
      '<p id="übersicht">T</p><a id="u" href="#%C3%BCbersicht">u</a><a id="w" href="HTTPS://x">w</a><a id="r" href="other.docx">r</a><a id="j" href="javascript:x">j</a><form><input></form>';
    const onOpenPath = vi.fn();
    const view = render(
      <PagedDocumentHost doc={doc} zoom={1} onOpenPath={onOpenPath} render={async () => nodes(html)} />,
    );
    await waitFor(() => expect(shadowOf(view.container).getElementById("u")).not.toBeNull());
    const root = shadowOf(view.container);
    expect(root.querySelector("form, input")).toBeNull();
    const target = root.getElementById("übersicht")!;
    const scrolled = vi.spyOn(target, "scrollIntoView");
    const click = (id: string, init: MouseEventInit = {}, type = "click") =>
      root
        .getElementById(id)!
        .dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, composed: true, ...init }));
    expect(click("u")).toBe(false);
    expect(scrolled).toHaveBeenCalledTimes(1);
    click("r");
    expect(onOpenPath).toHaveBeenCalledWith("/docs/other.docx");
    expect(click("w", { button: 1 }, "auxclick")).toBe(false);
    expect(click("w", { ctrlKey: true })).toBe(false);
    expect(openUrl).not.toHaveBeenCalled();
    click("w");
    expect(openUrl).toHaveBeenCalledWith("HTTPS://x");
    click("j");
    expect(openUrl).toHaveBeenCalledTimes(1);
    expect(onOpenPath).toHaveBeenCalledTimes(1);
  });
});
