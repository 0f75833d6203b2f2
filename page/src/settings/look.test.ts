import { describe, expect, it } from "vitest";
import { isAppearance } from "./look";

describe("isAppearance", () => {
  it.each([
    { name: "a valid record", value: { style: "windows", scheme: "system", accent: "graphite" }, ok: true },
    { name: "an extra field", value: { style: "gnome", scheme: "dim", accent: "coral", size: 3 }, ok: true },
    { name: "an unknown accent", value: { style: "gnome", scheme: "dim", accent: "bogus" }, ok: false },
    { name: "a missing field", value: { style: "gnome", scheme: "dim" }, ok: false },
    { name: "null", value: null, ok: false },
    { name: "an array", value: ["gnome", "dim", "coral"], ok: false },
    { name: "an inherited name", value: { style: "toString", scheme: "system", accent: "coral" }, ok: false },
    {
      name: "__proto__ as accent",
      value: JSON.parse('{"style":"mac","scheme":"light","accent":"__proto__"}'),
      ok: false,
    },
    { name: "a style in a list", value: { style: ["gnome"], scheme: "system", accent: "coral" }, ok: false },
  ])("$name: $ok", ({ value, ok }) => {
    expect(isAppearance(value)).toBe(ok);
  });
});
