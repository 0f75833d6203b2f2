import { fireEvent, render } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo, Outline } from "../host";
import { NotebookPage } from "./NotebookViewer";

const openUrl = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock("../../ground/bridge", async (original) => ({
  ...(await original<typeof import("../../ground/bridge")>()),
  opener: { openUrl },
}));

const doc: DocumentInfo = { path: "/nb/a.ipynb", name: "a.ipynb", ext: "ipynb", size: 1, modified: 0, isText: true };

const md = (source: string) => ({ cell_type: "markdown", source });
const notebook = JSON.stringify({
  cells: [
    md(
      '[go](#übersicht) [bad](#%E0%A4) [web](https://example.org) [rel](other.ipynb)\n\n<map name="m"><area shape="rect" coords="0,0,9,9" href="https://area.example" alt="area"></map>\n\n<svg><a href="https://svg.example"><text>s</text></a></svg>',
    ),
    md("# Übersicht\n\n# Name"),
    md("# Übersicht"),
  ],
});

function page() {
  const onOpenPath = vi.fn();
  let outline: Outline<string> | null = null;
  const view = render(
    <NotebookPage text={notebook} path={doc.path} doc={doc} onOpenPath={onOpenPath} onOutline={(o) => (outline = o)} />,
  );
  const headings = [...view.container.querySelectorAll<HTMLElement>("h1")];
  const scrolled = headings.map((h) => vi.spyOn(h, "scrollIntoView"));
  const link = (label: string) => [...view.container.querySelectorAll("a")].find((a) => a.textContent === label)!;
  return { view, onOpenPath, headings, scrolled, link, outline: () => outline };
}

describe("notebook links and outline", () => {
  beforeEach(() => openUrl.mockClear());

  it("scrolls percent-encoded links to the first heading of that id; a malformed one does nothing", () => {
    const { link, scrolled, headings } = page();
    expect(headings.map((h) => h.id)).toEqual(["übersicht", "name", "übersicht"]);
    fireEvent.click(link("go"));
    expect(scrolled[0]).toHaveBeenCalledTimes(1);
    expect(scrolled[2]).not.toHaveBeenCalled();
    expect(() => fireEvent.click(link("bad"))).not.toThrow();
    expect(scrolled.every((s, i) => s.mock.calls.length === (i === 0 ? 1 : 0))).toBe(true);
  });

  it("lists the Markdown cells' headings, ids such as name kept", () => {
    const { outline } = page();
    expect(outline()!.items.map((i) => [i.title, i.target])).toEqual([
      ["Übersicht", "übersicht"],
      ["Name", "name"],
      ["Übersicht", "übersicht"],
    ]);
  });

  it("sends web, area and SVG links to the opener and relative ones to the program", () => {
    const { view, link, onOpenPath } = page();
    fireEvent.click(link("web"));
    fireEvent.click(view.container.querySelector("area")!);
    fireEvent.click(view.container.querySelector("svg text")!);
    fireEvent.click(link("rel"));
    expect(openUrl.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      "https://example.org",
      "https://area.example",
      "https://svg.example",
    ]);
    expect(onOpenPath).toHaveBeenCalledWith("/nb/other.ipynb");
  });

  it("marks a Markdown cell's picture that failed before its first frame", async () => {
    const text = JSON.stringify({ cells: [md("![gone](gone.png)")] });
    const view = render(
      <NotebookPage text={text} path={doc.path} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />,
    );
    const img = view.getByAltText("gone");
    Object.defineProperty(img, "complete", { value: true });
    Object.defineProperty(img, "naturalWidth", { value: 0 });
    await vi.waitFor(() => expect(img).toHaveClass("failed-picture"), { timeout: 10_000 });
  });
});
