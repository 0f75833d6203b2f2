import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import { helpLinks } from "./helpLinks";

const checkForUpdates = vi.hoisted(() => vi.fn<() => Promise<string>>());
vi.mock("../../notices", async (original) => ({ ...(await original<object>()), checkForUpdates }));

const fake = installFakeShell();
const { useAppearance } = await import("../../settings");
const { AppearanceContext, SettingsMenu } = await import("./index");

const SET_THEME = "plugin:window|set_theme";
const OPEN_URL = "plugin:opener|open_url";
const root = document.documentElement;

function Frame({ siteBase = "https://example.org", onDefaults }: { siteBase?: string; onDefaults?: () => void }) {
  return (
    <AppearanceContext.Provider value={useAppearance()}>
      <SettingsMenu siteBase={siteBase} onDefaults={onDefaults} />
      <p>outside</p>
    </AppearanceContext.Provider>
  );
}

const settle = () => act(async () => {});
const row = () => screen.getByRole("button", { name: /^Settings/ });
const openPopovers = () => screen.queryAllByRole("dialog").map((d) => d.getAttribute("aria-label"));

beforeEach(() => {
  localStorage.clear();
  checkForUpdates.mockReset();
  fake.reset();
  fake.answer(SET_THEME, null);
  fake.answer("plugin:app|version", "0.2.1");
  fake.answer(OPEN_URL, null);
});
afterEach(() => vi.restoreAllMocks());

describe("SettingsMenu", () => {
  it("shows the version, and switches between the menu and the popovers", async () => {
    render(<Frame />);
    await settle();
    expect(row()).toHaveTextContent("Version 0.2.1");
    fireEvent.click(row());
    expect(openPopovers()).toEqual(["Settings"]);
    expect(row()).toHaveAttribute("aria-expanded", "true");
    fireEvent.click(row());
    expect(openPopovers()).toEqual([]);
    fireEvent.click(row());
    fireEvent.click(screen.getByRole("button", { name: "Help" }));
    expect(openPopovers()).toEqual(["Help"]);
    fireEvent.mouseDown(row());
    fireEvent.click(row());
    expect(openPopovers()).toEqual([]);
    fireEvent.click(row());
    fireEvent.click(screen.getByRole("button", { name: "Appearance" }));
    expect(openPopovers()).toEqual(["Appearance"]);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(openPopovers()).toEqual([]);
  });

  it("offers the default apps after Appearance and closes the menu to open them", async () => {
    const onDefaults = vi.fn();
    render(<Frame siteBase="" onDefaults={onDefaults} />);
    await settle();
    fireEvent.click(row());
    const rows = screen.getAllByRole("button").filter((b) => b.classList.contains("row") && b !== row());
    expect(rows.map((b) => b.textContent)).toEqual([
      "Appearance",
      "Configure default apps",
      "Report an issue",
      "Check for updates",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Configure default apps" }));
    expect(onDefaults).toHaveBeenCalledTimes(1);
    expect(openPopovers()).toEqual([]);
  });

  it("leaves the version line out when the shell refuses, and the Help row out without a site", async () => {
    fake.fail("plugin:app|version", "Refused.");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    render(<Frame siteBase="" />);
    await settle();
    expect(row()).toHaveTextContent(/^Settings$/);
    expect(warn).toHaveBeenCalled();
    fireEvent.click(row());
    expect(screen.queryByRole("button", { name: "Help" })).toBeNull();
    expect(screen.getByRole("button", { name: "Report an issue" })).toBeInTheDocument();
  });

  it("offers three sections and applies and stores a choice at once", async () => {
    render(<Frame />);
    await settle();
    fireEvent.click(row());
    fireEvent.click(screen.getByRole("button", { name: "Appearance" }));
    const popover = screen.getByRole("dialog", { name: "Appearance" });
    expect([...popover.querySelectorAll(".section-label")].map((e) => e.textContent)).toEqual([
      "Style",
      "Colours",
      "Accent",
    ]);
    fake.reset();
    fake.answer(SET_THEME, null);
    fireEvent.click(screen.getByRole("radio", { name: "Dim" }));
    expect([root.dataset.scheme, root.dataset.theme]).toEqual(["dim", "dark"]);
    expect(JSON.parse(localStorage.getItem("preview.appearance")!)).toEqual({
      style: "gnome",
      scheme: "dim",
      accent: "coral",
    });
    expect(fake.callsOf(SET_THEME).map((c) => c.args)).toEqual([{ value: "dark" }]);
    fireEvent.click(screen.getByRole("radio", { name: "Green" }));
    expect(root.dataset.accent).toBe("green");
    expect(screen.getByRole("radio", { name: "Dim" })).toBeChecked();
  });

  it("opens a help link through the shell and closes the popover", async () => {
    render(<Frame />);
    fireEvent.click(row());
    fireEvent.click(screen.getByRole("button", { name: "Help" }));
    const link = screen.getByRole("link", { name: "Troubleshoot" });
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    await settle();
    expect(click.defaultPrevented).toBe(true);
    expect(openPopovers()).toEqual([]);
    expect(fake.callsOf(OPEN_URL).map((c) => c.args)).toEqual([{ url: "https://example.org/docs/troubleshoot/" }]);
  });
});

describe("SettingsMenu from the keyboard", () => {
  it("opens on the first row, moves with arrows, Home and End, and keeps the focus through Enter and Escape", async () => {
    const { default: userEvent } = await import("@testing-library/user-event");
    const user = userEvent.setup();
    render(<Frame />);
    await settle();
    row().focus();
    await user.keyboard("{Enter}");
    expect(openPopovers()).toEqual(["Settings"]);
    const focused = () => document.activeElement?.textContent;
    const seen: (string | undefined)[] = [focused()];
    for (const key of ["{ArrowDown}", "{End}", "{ArrowDown}", "{Home}"]) {
      await user.keyboard(key);
      seen.push(focused());
    }
    expect(seen).toEqual(["Appearance", "Help", "Check for updates", "Appearance", "Appearance"]);
    await user.keyboard("{Enter}");
    expect(openPopovers()).toEqual(["Appearance"]);
    expect(screen.getByRole("dialog", { name: "Appearance" })).toContainElement(document.activeElement as HTMLElement);
    await user.keyboard("{Escape}");
    expect(openPopovers()).toEqual([]);
    expect(document.activeElement).toBe(row());
  });
});

describe("SettingsMenu's update row", () => {
  // The menu's last row.
  const updateRow = () =>
    [...screen.getByRole("dialog", { name: "Settings" }).querySelectorAll<HTMLElement>("button.row")].at(-1)!;

  it.each([
    { outcome: "current", reads: "You are up to date" },
    { outcome: "error", reads: "Could not check for updates" },
    { outcome: "available", reads: "Check for updates" },
    { outcome: "Update Kelvara the way you installed it", reads: "Update Kelvara the way you installed it" },
  ])("reads '$reads' after '$outcome', disabled while checking", async ({ outcome, reads }) => {
    let answer: (o: string) => void = () => {};
    checkForUpdates.mockImplementation(() => new Promise((r) => (answer = r)));
    render(<Frame />);
    await settle();
    fireEvent.click(row());
    expect(updateRow()).toHaveTextContent(/^Check for updates$/);
    fireEvent.click(updateRow());
    expect(updateRow()).toHaveTextContent(/^Checking\.\.\.$/);
    expect(updateRow()).toBeDisabled();
    await act(async () => answer(outcome));
    expect(updateRow()).toHaveTextContent(new RegExp(`^${reads}$`));
    expect(updateRow()).toBeEnabled();
    expect(checkForUpdates).toHaveBeenCalledTimes(1);
  });
});

describe("helpLinks", () => {
  it.each([
    {
      base: "https://example.org",
      urls: ["/", "/docs/", "/docs/troubleshoot/", "/docs/known-limitations/"].map((p) => "https://example.org" + p),
    },
    { base: "", urls: [] },
  ])("on '$base'", ({ base, urls }) => {
    expect(helpLinks(base).map((l) => l.url)).toEqual(urls);
  });
});

describe("SettingsMenu outside the shell", () => {
  it("has no version line and a disabled update row", async () => {
    fake.uninstall();
    vi.resetModules();
    const settings = await import("../../settings");
    const menu = await import("./index");
    function Outside() {
      return (
        <menu.AppearanceContext.Provider value={settings.useAppearance()}>
          <menu.SettingsMenu siteBase="" />
        </menu.AppearanceContext.Provider>
      );
    }
    render(<Outside />);
    await settle();
    expect(row()).toHaveTextContent(/^Settings$/);
    fireEvent.click(row());
    expect(screen.getByRole("button", { name: "Check for updates" })).toBeDisabled();
  });
});
