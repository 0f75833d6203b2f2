// The settings inside the shell: the shell's store, not localStorage, and
// what an earlier version left in localStorage taken over once.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShellSettings } from "../ground/bridge";

interface FakeStore extends ShellSettings {
  items: Map<string, string>;
  saves: [string, string | null][];
}

function fakeStore(initial: Record<string, string>, saved = true): FakeStore {
  const items = new Map(Object.entries(initial));
  const saves: [string, string | null][] = [];
  const settle = () => (saved ? Promise.resolve() : Promise.reject("Could not write the settings."));
  return {
    items,
    saves,
    get: (key) => items.get(key) ?? null,
    keys: () => [...items.keys()],
    set: (key, text) => {
      items.set(key, text);
      saves.push([key, text]);
      return settle();
    },
    remove: (key) => {
      items.delete(key);
      saves.push([key, null]);
      return settle();
    },
  };
}

async function loadStore(store: FakeStore) {
  Object.defineProperty(window, "__KELVARA__", {
    value: { label: "main", settings: store, invoke: () => Promise.reject("no") },
    configurable: true,
  });
  vi.resetModules();
  return import("./store");
}

const oldItems = () => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]));

beforeEach(() => localStorage.clear());
afterEach(() => {
  delete (window as { __KELVARA__?: unknown }).__KELVARA__;
});

describe("settings inside the shell", () => {
  it("reads, writes and clears through the shell's store and leaves localStorage alone", async () => {
    const shell = fakeStore({ "preview.zoom": "1.5", "preview.pop.pop-1": '"/a"', "preview.sidebar": '"yes"' });
    const { readSetting, writeSetting, clearSettings, settingsExistedAtStart, layoutStorage } = await loadStore(shell);
    const isNumber = (v: unknown): v is number => typeof v === "number";
    const isBoolean = (v: unknown): v is boolean => typeof v === "boolean";

    expect(settingsExistedAtStart).toBe(true);
    expect(readSetting("zoom", 1, isNumber)).toBe(1.5);
    expect(readSetting("sidebar", true, isBoolean)).toBe(true);
    writeSetting("zoom", 2);
    expect(readSetting("zoom", 1, isNumber)).toBe(2);
    clearSettings("pop.");
    layoutStorage.setItem("react-resizable-panels:window", "[30,70]");
    expect(layoutStorage.getItem("react-resizable-panels:window")).toBe("[30,70]");

    expect(shell.saves).toEqual([
      ["preview.zoom", "2"],
      ["preview.pop.pop-1", null],
      ["react-resizable-panels:window", "[30,70]"],
    ]);
    expect(oldItems()).toEqual({});
  });

  it("a store without settings is a first run", async () => {
    const { settingsExistedAtStart } = await loadStore(fakeStore({ "react-resizable-panels:window": "[1]" }));
    expect(settingsExistedAtStart).toBe(false);
  });
});

describe("taking over what an earlier version kept in localStorage", () => {
  const LOOK = '{"style":"gnome","scheme":"dim","accent":"green"}';
  it.each<{
    name: string;
    store: Record<string, string>;
    old: Record<string, string>;
    saved: boolean;
    after: Record<string, string>;
    left: Record<string, string>;
  }>([
    {
      name: "copied where the store lacks it, then removed; another client's key stays",
      store: {},
      old: { "preview.appearance": LOOK, "react-resizable-panels:window": "[20,80]", ph_client: "{}" },
      saved: true,
      after: { "preview.appearance": LOOK, "react-resizable-panels:window": "[20,80]" },
      left: { ph_client: "{}" },
    },
    {
      name: "the store's own value wins and the old one still goes",
      store: { "preview.appearance": "{}" },
      old: { "preview.appearance": LOOK, "preview.zoom": "2" },
      saved: true,
      after: { "preview.appearance": "{}", "preview.zoom": "2" },
      left: {},
    },
    {
      name: "kept for the next start when the store cannot save",
      store: {},
      old: { "preview.zoom": "2" },
      saved: false,
      after: { "preview.zoom": "2" },
      left: { "preview.zoom": "2" },
    },
  ])("$name", async ({ store, old, saved, after, left }) => {
    for (const [key, text] of Object.entries(old)) localStorage.setItem(key, text);
    const shell = fakeStore(store, saved);
    const { settingsExistedAtStart } = await loadStore(shell);
    expect(settingsExistedAtStart).toBe(true);
    expect(Object.fromEntries(shell.items)).toEqual(after);
    await vi.waitFor(() => expect(oldItems()).toEqual(left));
    await new Promise((r) => setTimeout(r, 0));
    expect(oldItems()).toEqual(left);
  });
});
