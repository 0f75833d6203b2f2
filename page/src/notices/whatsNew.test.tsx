import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReleaseNotes } from "../generated/commands";
import { installFakeShell } from "../testing/fakeShell";

const fake = installFakeShell();
const settle = () => act(async () => {});
const VERSION = "plugin:app|version";
const OPEN_URL = "plugin:opener|open_url";
const release: ReleaseNotes = {
  version: "0.2.1",
  title: "0.2.1: Faster",
  date: "Thu, 01 May 2025 12:00:00 +0000",
  html: '<p>Now <a href="/docs/x"><b>faster</b></a>.</p>',
};
const seen = () => JSON.parse(localStorage.getItem("preview.whatsNewSeen") ?? "null");

// A fresh module graph, so the settings store reads what existed at start anew.
async function freshHook(stored: string | null, existed: boolean) {
  localStorage.clear();
  if (existed) localStorage.setItem("preview.sidebar", "true");
  if (stored !== null) localStorage.setItem("preview.whatsNewSeen", JSON.stringify(stored));
  vi.resetModules();
  const { useWhatsNew } = await import("./useWhatsNew");
  return useWhatsNew;
}

beforeEach(() => {
  fake.reset();
  fake.answer(VERSION, "0.2.1");
});

describe("useWhatsNew", () => {
  it.each<[string | null, boolean, ReleaseNotes | null | "none", boolean, string | null]>([
    [null, false, "none", false, "0.2.1"],
    ["0.2.1", true, "none", false, "0.2.1"],
    ["0.2.0", true, release, true, "0.2.0"],
    ["0.2.0", true, null, false, "0.2.0"],
  ])("seen %s, existed %s", async (stored, existed, answer, opens, after) => {
    if (answer !== "none") fake.answer("whats_new", answer);
    const useWhatsNew = await freshHook(stored, existed);
    const { result } = renderHook(() => useWhatsNew());
    await settle();
    await settle();
    expect(fake.callsOf("whats_new").map((c) => c.args)).toEqual(
      answer === "none" ? [] : [{ version: "0.2.1", latest: false }],
    );
    expect(result.current.open).toBe(opens);
    expect(seen()).toBe(after);
    if (opens) {
      act(() => result.current.close());
      expect(seen()).toBe("0.2.1");
      const again = renderHook(() => useWhatsNew());
      await settle();
      expect(again.result.current.open).toBe(false);
    }
  });

  it("show() loads the latest notes, and a failure clears the loading state", async () => {
    const useWhatsNew = await freshHook("0.2.1", true);
    const { result } = renderHook(() => useWhatsNew());
    await settle();
    let finish: (v: ReleaseNotes | null) => void = () => {};
    fake.answer("whats_new", () => new Promise((r) => (finish = r)));
    act(() => result.current.show());
    expect(result.current).toMatchObject({ open: true, loading: true });
    expect(fake.callsOf("whats_new")[0].args).toEqual({ version: "0.2.1", latest: true });
    await act(async () => finish(null));
    expect(result.current).toMatchObject({ open: true, loading: false, release: null });

    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    fake.fail("whats_new", "broken");
    act(() => result.current.show());
    await settle();
    expect(result.current.loading).toBe(false);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});

describe("WhatsNewDialog", () => {
  let WhatsNewDialog: typeof import("./WhatsNewDialog").WhatsNewDialog;
  beforeEach(async () => {
    ({ WhatsNewDialog } = await import("./WhatsNewDialog"));
    fake.answer(OPEN_URL, null);
  });
  afterEach(() => vi.restoreAllMocks());

  it("reads the date in the meta line, or leaves it out", () => {
    const { rerender } = render(<WhatsNewDialog release={release} loading={false} onClose={() => {}} siteBase="" />);
    expect(document.querySelector(".whats-new-meta")?.textContent).toBe("What's new · May 1, 2025");
    rerender(<WhatsNewDialog release={{ ...release, date: "someday" }} loading={false} onClose={() => {}} />);
    expect(document.querySelector(".whats-new-meta")?.textContent).toBe("What's new");
  });

  it("opens links in the browser and nothing else", async () => {
    render(<WhatsNewDialog release={release} loading={false} onClose={() => {}} siteBase="https://example.org" />);
    const inner = document.querySelector(".whats-new-body a b")!;
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    inner.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    fireEvent.click(screen.getByText(/Now/));
    fireEvent.click(screen.getByText("Read the full notes"));
    await settle();
    expect(fake.callsOf(OPEN_URL).map((c) => c.args)).toEqual([
      { url: "https://example.org/docs/x" },
      { url: "https://example.org/docs/releases/0-2-1/" },
    ]);
  });

  it("closes on Escape and on the backdrop, not on a press inside", () => {
    const onClose = vi.fn();
    render(<WhatsNewDialog release={null} loading={false} onClose={onClose} siteBase="https://example.org" />);
    expect(screen.getByRole("dialog").textContent).toContain("The notes couldn't be loaded.");
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.mouseDown(document.querySelector(".whats-new-backdrop")!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
