import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isAppearance } from "./look";
import { popOutKey, settingKeys, type SettingKey } from "./keys";
import { clearSettings, readSetting, useSetting } from "./store";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

const looks = { style: "gnome", scheme: "dim", accent: "green" };
const group = { id: "g1", name: "Work", color: "blue", folded: "anything", paths: ["/a"] };

// For every key: a value the check accepts, and stored texts it must refuse.
const registry: [SettingKey<unknown, unknown>, unknown, string[]][] = [
  [settingKeys.appearance, looks, ['{"style":"gnome","scheme":"dim"}', "null"]],
  [settingKeys.zoom, 1.15, ["1.1", '"1"', "0"]],
  [settingKeys.sidebar, false, ['"false"', "0", "null"]],
  [settingKeys.recent, ["/a", "/b"], ['["/a", 2]', '"/a"', "{}"]],
  [
    settingKeys.session,
    { paths: ["/a"], pins: [], groups: [group] },
    ['{"paths":[],"pins":[]}', '{"paths":[],"pins":[],"groups":[{"id":"g","name":"n","color":"c"}]}', "[]"],
  ],
  [settingKeys.defaultsOffered, true, ['"true"', "1"]],
  [settingKeys.contactEmail, "a@b.test", ["null", '["a@b.test"]']],
  [
    settingKeys.announcements,
    { dismissed: ["x"], later: { y: 1 } },
    ['{"dismissed":[],"later":null}', '{"dismissed":{},"later":{}}'],
  ],
  [settingKeys.whatsNewSeen, "0.2.1", ["2", "null"]],
  [
    settingKeys.reviewAsk,
    { next: 1, site: "s", days: 0, lastDay: 7, done: [] },
    ['{"next":"1","site":"s","days":0,"done":[]}', '{"next":1,"site":"s","days":0,"done":{}}'],
  ],
  [popOutKey("pop-3"), "/a/b.pdf", ["3", "null"]],
];

describe("registered settings", () => {
  it.each(registry.map(([key, good, bad]) => ({ name: key.name, key, good, bad })))(
    "$name keeps a good value and falls back on a wrong shape",
    ({ key, good, bad }) => {
      const read = () => readSetting(key.name, key.fallback, key.check);
      expect(read()).toEqual(key.fallback);
      localStorage.setItem("preview." + key.name, JSON.stringify(good));
      expect(read()).toEqual(good);
      for (const text of bad) {
        localStorage.setItem("preview." + key.name, text);
        expect(read(), text).toEqual(key.fallback);
      }
    },
  );

  it("pop-out keys are named after the window", () => {
    expect(popOutKey("pop-12").name).toBe("pop.pop-12");
  });
});

describe("readSetting", () => {
  it.each([
    { name: "absent", stored: null },
    { name: "bad JSON", stored: "{bad" },
    { name: "wrong shape", stored: '{"style":"toString","scheme":"system","accent":"coral"}' },
    { name: "getItem throws", stored: "throws" },
  ])("$name gives the fallback and writes nothing", ({ stored }) => {
    if (stored === "throws") {
      vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
        throw new DOMException("denied", "SecurityError");
      });
    } else if (stored !== null) {
      localStorage.setItem("preview.appearance", stored);
    }
    const parse = vi.spyOn(JSON, "parse");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const fallback = { style: "gnome", scheme: "system", accent: "coral" };
    expect(readSetting("appearance", fallback, isAppearance)).toBe(fallback);
    if (stored === null) expect(parse).not.toHaveBeenCalled();
    expect(setItem).not.toHaveBeenCalled();
  });
});

describe("clearSettings", () => {
  const keys = [
    "preview.pop.pop-1",
    "preview.pop.pop-2",
    "preview.pop.pop-3",
    "preview.popular",
    "preview.zoom",
    "other.pop.1",
  ];

  it("removes exactly the keys under the prefix", () => {
    for (const k of keys) localStorage.setItem(k, '"x"');
    clearSettings("pop.");
    expect(Object.keys(localStorage).sort()).toEqual(["other.pop.1", "preview.popular", "preview.zoom"]);
  });

  it("swallows a failing removal", () => {
    for (const k of keys) localStorage.setItem(k, '"x"');
    vi.spyOn(Storage.prototype, "removeItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(() => clearSettings("pop.")).not.toThrow();
  });
});

describe("settingsExistedAtStart", () => {
  it.each([
    { name: "no keys", keys: [], existed: false },
    { name: "a setting", keys: ["preview.zoom"], existed: true },
    { name: "only the panel library's key", keys: ["react-resizable-panels:window"], existed: false },
    { name: "key() throws", keys: ["preview.zoom"], throws: true, existed: false },
  ])("$name: $existed", async ({ keys, throws, existed }) => {
    for (const k of keys) localStorage.setItem(k, "1");
    if (throws)
      vi.spyOn(Storage.prototype, "key").mockImplementation(() => {
        throw new DOMException("denied", "SecurityError");
      });
    vi.resetModules();
    const store = await import("./store");
    expect(store.settingsExistedAtStart).toBe(existed);
  });
});

describe("useSetting", () => {
  function Sidebar() {
    const [shown] = useSetting("sidebar", settingKeys.sidebar.fallback, settingKeys.sidebar.check);
    return <p>{String(shown)}</p>;
  }

  it("stores the default right after the first render", () => {
    render(<Sidebar />);
    expect(localStorage.getItem("preview.sidebar")).toBe("true");
  });

  it("keeps a stored value", () => {
    localStorage.setItem("preview.sidebar", "false");
    expect(render(<Sidebar />).container.textContent).toBe("false");
  });
});
