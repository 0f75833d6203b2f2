import { fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import Fb2Viewer from "./Fb2Viewer";

const openUrl = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock("../../ground/bridge", async (original) => ({
  ...(await original<typeof import("../../ground/bridge")>()),
  opener: { openUrl },
}));

const text = (word: string) => `<?xml version="1.0" encoding="utf-8"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<body><section><p>${word}<a l:href="#n1" type="note">1</a> <a l:href="https://example.org/">web</a></p></section></body>
<body name="notes"><section id="n1"><p>Note of ${word}.</p></section></body>
</FictionBook>`;

const docOf = (name: string): DocumentInfo => ({
  path: `/b/${name}`,
  name,
  ext: "fb2",
  size: 1,
  modified: 1,
  isText: true,
});

afterEach(() => vi.unstubAllGlobals());

describe("Fb2Viewer", () => {
  it("scrolls a footnote inside its own pane and opens web links outside", async () => {
    vi.stubGlobal("fetch", (url: string) =>
      Promise.resolve(new Response(text(url.includes("two") ? "Second" : "First"))),
    );
    const view = render(
      <>
        <Fb2Viewer doc={docOf("one.fb2")} zoom={1} onOpenPath={() => {}} />
        <Fb2Viewer doc={docOf("two.fb2")} zoom={1} onOpenPath={() => {}} />
      </>,
    );
    await waitFor(() => expect(view.container.querySelectorAll(".fb2 section#n1")).toHaveLength(2));
    const [first, second] = [...view.container.querySelectorAll(".fb2")];
    const notes = [first, second].map((block) => vi.spyOn(block.querySelector('[id="n1"]')!, "scrollIntoView"));

    expect(fireEvent.click(second.querySelector('sup > a[href="#n1"]')!)).toBe(false);
    expect(notes[1]).toHaveBeenCalledTimes(1);
    expect(notes[0]).not.toHaveBeenCalled();

    const web = second.querySelector('a[href^="https:"]')!;
    expect(fireEvent.click(web)).toBe(false);
    expect(openUrl).toHaveBeenCalledTimes(1);
    expect(openUrl).toHaveBeenCalledWith("https://example.org/");
    expect(fireEvent(web, new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }))).toBe(false);
  });
});
