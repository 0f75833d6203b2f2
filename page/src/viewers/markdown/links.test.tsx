import { fireEvent, render } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import { linkAction } from "../host/markdown/links";
import { MarkdownPage } from "./MarkdownPage";
import { currentHeading } from "../host/markdown/outline";

const openUrl = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock("../../ground/bridge", async (original) => ({
  ...(await original<typeof import("../../ground/bridge")>()),
  opener: { openUrl },
}));

describe("linkAction", () => {
  it.each([
    ["#%C3%BCbersicht", { kind: "scroll", id: "übersicht" }],
    ["#%E0%A4%A", { kind: "scroll", id: "%E0%A4%A" }],
    ["HTTPS://x.org", { kind: "open-url", url: "HTTPS://x.org" }],
    ["mailto:a@b", { kind: "open-url", url: "mailto:a@b" }],
    ["file:///etc/hosts", { kind: "none" }],
    ["//h/x", { kind: "none" }],
    ["javascript:x", { kind: "none" }],
    ["other.md?q#s", { kind: "open-path", path: "/dir/other.md" }],
    ["../up/b.pdf", { kind: "open-path", path: "/up/b.pdf" }],
  ])("%s", (href, action) => {
    expect(linkAction(href, "/dir")).toEqual(action);
  });
});

const doc: DocumentInfo = { path: "/dir/readme.md", name: "readme.md", ext: "md", size: 1, modified: 0, isText: true };

const text = `# Übersicht

[w](https://example.org) [o](other.md) [f](file:///etc/hosts) [u](#%C3%BCbersicht)

<map name="m"><area shape="rect" coords="0,0,9,9" href="other.md" alt="area"></map>

<svg><a href="https://svg.example"><text>s</text></a><a xlink:href="#%C3%BCbersicht"><text>x</text></a></svg>
`;

describe("link clicks in the rendered page", () => {
  beforeEach(() => openUrl.mockClear());

  function page() {
    const onOpenPath = vi.fn();
    const view = render(<MarkdownPage text={text} doc={doc} onOpenPath={onOpenPath} onOutline={() => {}} />);
    const heading = view.container.querySelector("h1")!;
    const scrolled = vi.spyOn(heading, "scrollIntoView");
    const get = (selector: string) => view.container.querySelector(selector)!;
    const link = (label: string) => [...view.container.querySelectorAll("a")].find((a) => a.textContent === label)!;
    return { onOpenPath, scrolled, get, link };
  }

  it.each([
    ["a[href^=https]", "click"],
    ["a[href^=https]", "middle"],
    ["svg a[href]", "click"],
  ])("%s (%s) goes to the opener", (selector, how) => {
    const { get, onOpenPath } = page();
    const target = get(selector).firstElementChild ?? get(selector);
    const event =
      how === "click"
        ? fireEvent.click(target)
        : fireEvent(target, new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }));
    expect(event).toBe(false);
    expect(openUrl).toHaveBeenCalledTimes(1);
    expect(onOpenPath).not.toHaveBeenCalled();
  });

  it("opens relative links and area links in the program, and ignores other schemes", () => {
    const { get, link, onOpenPath } = page();
    fireEvent.click(link("o"));
    fireEvent.click(get("area"));
    fireEvent.click(link("f"));
    expect(onOpenPath.mock.calls).toEqual([["/dir/other.md"], ["/dir/other.md"]]);
    expect(openUrl).not.toHaveBeenCalled();
  });

  it("scrolls to headings for '#' links, SVG ones included", () => {
    const { link, scrolled } = page();
    fireEvent.click(link("u"));
    fireEvent.click(link("x").firstElementChild!);
    expect(scrolled).toHaveBeenCalledTimes(2);
  });

  it("leaves right clicks alone", () => {
    const { link, onOpenPath } = page();
    const right = new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 2 });
    expect(fireEvent(link("o"), right)).toBe(true);
    expect(onOpenPath).not.toHaveBeenCalled();
  });
});

describe("currentHeading", () => {
  it.each([
    [[-500, -10, 79, 81], 2],
    [[-500, 80, 80.5], 1],
    [[81, 200], 0],
    [[], 0],
  ])("%j → %i", (tops, index) => {
    expect(currentHeading(tops)).toBe(index);
  });
});
