import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";
import { chooseFrame } from "./frame";
import { waitForFont } from "./fontWait";
import { markPlatform } from "./platformMark";

const fake = installFakeShell("main");
const { listenForViolations, reportViolation, violationText } = await import("./violations");

const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";
const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";

describe("violation reports", () => {
  it.each([
    { v: { effectiveDirective: "script-src-elem", blockedURI: "" }, text: "script-src-elem blocked inline" },
    {
      v: {
        effectiveDirective: "script-src-elem",
        blockedURI: "https://x.test/a.js",
        sourceFile: "kelvara://localhost/assets/m.js",
        lineNumber: 3,
      },
      text: "script-src-elem blocked https://x.test/a.js at kelvara://localhost/assets/m.js:3",
    },
    {
      v: { effectiveDirective: "img-src", blockedURI: "data", sourceFile: "", lineNumber: 0 },
      text: "img-src blocked data",
    },
  ])("$text", ({ v, text }) => {
    expect(violationText(v)).toBe(text);
  });

  it("sends each violation and settles when the shell refuses", async () => {
    fake.reset();
    fake.fail("report_blocked", "This build cannot do that yet.");
    await expect(reportViolation({ effectiveDirective: "style-src-elem", blockedURI: "" })).resolves.toBeUndefined();
    listenForViolations();
    const e = Object.assign(new Event("securitypolicyviolation"), {
      effectiveDirective: "font-src",
      blockedURI: "https://f.test/a.woff2",
    });
    document.dispatchEvent(e);
    expect(fake.callsOf("report_blocked").map((c) => c.args)).toEqual([
      { text: "style-src-elem blocked inline" },
      { text: "font-src blocked https://f.test/a.woff2" },
    ]);
  });
});

describe("frame choice", () => {
  it.each([
    { shell: false, label: "pop-1", frame: "app" },
    { shell: true, label: "main", frame: "app" },
    { shell: true, label: "pop-12", frame: "pop-out" },
    { shell: true, label: "popular", frame: "app" },
  ])("shell $shell, label $label: $frame", ({ shell, label, frame }) => {
    expect(chooseFrame(shell, label)).toBe(frame);
  });
});

describe("platform mark", () => {
  it.each([
    { inShell: true, userAgent: MAC, splitTitleBar: false, mark: "mac" },
    { inShell: true, userAgent: MAC, splitTitleBar: true, mark: null },
    { inShell: false, userAgent: MAC, splitTitleBar: false, mark: null },
    { inShell: true, userAgent: LINUX, splitTitleBar: false, mark: null },
  ])("shell $inShell, split $splitTitleBar, $userAgent: $mark", ({ mark, ...facts }) => {
    const root = document.createElement("html");
    markPlatform(facts, root);
    expect(root.getAttribute("data-platform")).toBe(mark);
  });
});

describe("font wait", () => {
  afterEach(() => vi.useRealTimers());

  const never = () => new Promise<FontFace[]>(() => {});
  it.each([
    { name: "fonts never settle", fonts: { load: never }, at: 500 },
    { name: "fonts load", fonts: { load: () => Promise.resolve([]) }, at: 0 },
    { name: "fonts fail", fonts: { load: () => Promise.reject(new Error("missing")) }, at: 0 },
    {
      name: "a load that throws",
      fonts: {
        load: (): Promise<FontFace[]> => {
          throw new SyntaxError("bad");
        },
      },
      at: 0,
    },
    { name: "no font set", fonts: undefined, at: 0 },
  ])("$name: settled at $at ms", async ({ fonts, at }) => {
    vi.useFakeTimers();
    let settled = false;
    void waitForFont(fonts).then(() => (settled = true));
    if (at > 0) {
      await vi.advanceTimersByTimeAsync(at - 1);
      expect(settled).toBe(false);
    }
    await vi.advanceTimersByTimeAsync(at > 0 ? 1 : 0);
    expect(settled).toBe(true);
  });

  it("asks for both weights of the interface font", () => {
    const load = vi.fn(() => Promise.resolve([]));
    void waitForFont({ load });
    expect(load.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      '400 1em "Inter Variable"',
      '600 1em "Inter Variable"',
    ]);
  });
});
