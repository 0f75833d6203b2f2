import { act, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { desktop } from "../testing/desktop";
import { installFakeShell } from "../testing/fakeShell";
import type { Appearance } from "./look";

const fake = installFakeShell("main");
const { applyDevLook, useAppearance } = await import("./appearance");

const SET_THEME = "plugin:window|set_theme";
const root = document.documentElement;
const painted = () => [root.dataset.style, root.dataset.scheme, root.dataset.accent, root.dataset.theme];
const themes = () => fake.callsOf(SET_THEME).map((c) => (c.args as { value: unknown }).value);
const stored = () => JSON.parse(localStorage.getItem("preview.appearance") ?? "null");

let setLook: (look: Appearance) => void = () => {};
function Probe() {
  const [, set] = useAppearance();
  setLook = set;
  return null;
}

beforeEach(() => {
  localStorage.clear();
  fake.reset();
  fake.answer(SET_THEME, null);
  for (const a of ["style", "scheme", "accent", "theme"]) root.removeAttribute("data-" + a);
});
afterEach(() => vi.restoreAllMocks());

describe("useAppearance", () => {
  it("follows a dark desktop under system and repaints on a change", async () => {
    localStorage.setItem("preview.appearance", '{"style":"gnome","scheme":"system","accent":"green"}');
    desktop.setDark(true);
    render(<Probe />);
    expect(painted()).toEqual(["gnome", "dark", "green", "dark"]);
    expect(themes()).toEqual([null]);
    act(() => desktop.setDark(false));
    expect(painted()).toEqual(["gnome", "light", "green", "light"]);
  });

  it.each([
    { name: "light ignores the desktop", scheme: "light", look: ["gnome", "light", "coral", "light"], theme: "light" },
    { name: "dim is dark", scheme: "dim", look: ["gnome", "dim", "coral", "dark"], theme: "dark" },
    { name: "dark", scheme: "dark", look: ["gnome", "dark", "coral", "dark"], theme: "dark" },
  ] as const)("switching to $name", async ({ scheme, look, theme }) => {
    render(<Probe />);
    expect(desktop.listeners).toBe(1);
    fake.reset();
    fake.answer(SET_THEME, null);
    act(() => setLook({ style: "gnome", scheme, accent: "coral" }));
    expect(painted()).toEqual(look);
    expect(themes()).toEqual([theme]);
    expect(stored()).toEqual({ style: "gnome", scheme, accent: "coral" });
    expect(desktop.listeners).toBe(0);
    act(() => desktop.setDark(true));
    expect(painted()).toEqual(look);
  });

  it.each([
    { name: "an unknown style", text: '{"style":"bogus","scheme":"dark","accent":"coral"}' },
    { name: "an unknown accent", text: '{"style":"gnome","scheme":"dim","accent":"bogus"}' },
  ])("replaces a record with $name by the whole default at mount", ({ text }) => {
    localStorage.setItem("preview.appearance", text);
    render(<Probe />);
    expect(painted()).toEqual(["gnome", "light", "coral", "light"]);
    expect(stored()).toEqual({ style: "gnome", scheme: "system", accent: "coral" });
  });

  it("paints even when the window theme is refused", async () => {
    fake.fail(SET_THEME, "This build cannot do that yet.");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    localStorage.setItem("preview.appearance", '{"style":"mac","scheme":"dim","accent":"pink"}');
    render(<Probe />);
    expect(painted()).toEqual(["mac", "dim", "pink", "dark"]);
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
  });

  it("keeps one listener through a strict remount and none after unmount", () => {
    const { unmount } = render(
      <StrictMode>
        <Probe />
      </StrictMode>,
    );
    expect(desktop.listeners).toBe(1);
    unmount();
    expect(desktop.listeners).toBe(0);
  });
});

describe("applyDevLook", () => {
  const look = (scheme: string) => JSON.stringify({ style: "gnome", scheme, accent: "coral" });

  it.each([
    { text: "gnome/dark", before: look("dark"), answer: false, after: look("dark") },
    { text: "gnome/dark", before: look("light"), answer: true, after: look("dark") },
    { text: "gnome/dark/", before: look("light"), answer: false, after: look("light") },
    { text: "gnome/bogus", before: look("light"), answer: false, after: look("light") },
    { text: "gnome/dark", before: look("light"), refuse: true, answer: false, after: look("light") },
  ])("$text over $before: $answer", ({ text, before, refuse, answer, after }) => {
    localStorage.setItem("preview.appearance", before);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    if (refuse)
      setItem.mockImplementation(() => {
        throw new DOMException("full", "QuotaExceededError");
      });
    expect(applyDevLook(text)).toBe(answer);
    expect(localStorage.getItem("preview.appearance")).toBe(after);
    if (before === after && !refuse) expect(setItem).not.toHaveBeenCalled();
  });
});
