import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdateEvent, UpdateInfo } from "../ground/bridge";
import { installFakeShell } from "../testing/fakeShell";

const fake = installFakeShell();
const { UPDATE_ELSEWHERE } = await import("../ground/bridge");
const { UpdateBanner, checkForUpdates } = await import("./index");

const CHECK = "plugin:updater|check";
const INSTALL = "plugin:updater|download_and_install";
const RESTART = "plugin:process|restart";
const offer: UpdateInfo = {
  rid: 3,
  currentVersion: "0.2.1",
  version: "0.2.2",
  date: null,
  body: "Faster <b>PDFs</b>",
  rawJson: {},
};

function deferred<T>() {
  let resolve: (v: T) => void = () => {};
  let reject: (e: unknown) => void = () => {};
  const promise = new Promise<T>((res, rej) => ([resolve, reject] = [res, rej]));
  return { promise, resolve, reject };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const settle = () => act(async () => {});
const banner = () => document.querySelector<HTMLElement>(".update-banner");
const bannerText = () => banner()?.querySelector(".banner-text");
const buttons = () => [...(banner()?.querySelectorAll("button") ?? [])].map((b) => b.textContent);
const checks = () => fake.callsOf(CHECK).length;

// A pending check, settled by the test.
function holdCheck() {
  const d = deferred<UpdateInfo | null>();
  fake.answer(CHECK, () => d.promise);
  return d;
}

async function shownOffer() {
  fake.answer(CHECK, offer);
  render(<UpdateBanner />);
  await act(() => checkForUpdates());
}

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("update check timing", () => {
  it("checks once by itself, 4 seconds after mount, and shows the notes as text", async () => {
    const check = holdCheck();
    render(<UpdateBanner />);
    await wait(3999);
    expect(checks()).toBe(0);
    await wait(1);
    expect(checks()).toBe(1);
    await act(async () => check.resolve(offer));
    expect(banner()).toHaveAttribute("role", "status");
    expect(banner()).toHaveTextContent("Version 0.2.2 is ready. Faster <b>PDFs</b>");
    expect(banner()?.querySelector("b")).toBeNull();
    expect(buttons()).toEqual(["Install and restart", "Later"]);
    await wait(60_000);
    expect(checks()).toBe(1);
  });

  it("skips the automatic check after a manual one, even one still running", async () => {
    const check = holdCheck();
    render(<UpdateBanner />);
    await wait(1000);
    const outcome = checkForUpdates();
    await wait(5000);
    await act(async () => check.resolve(null));
    await expect(outcome).resolves.toBe("current");
    expect(checks()).toBe(1);
  });

  it("answers a manual check during the automatic one with the same call", async () => {
    const check = holdCheck();
    render(<UpdateBanner />);
    await wait(4000);
    const outcome = checkForUpdates();
    await act(async () => check.resolve(offer));
    await expect(outcome).resolves.toBe("available");
    expect(checks()).toBe(1);
    expect(banner()).not.toBeNull();
  });
});

describe("update check outcomes", () => {
  it("drops a held offer when a manual check finds nothing", async () => {
    await shownOffer();
    expect(banner()).not.toBeNull();
    fake.answer(CHECK, null);
    await expect(act(() => checkForUpdates())).resolves.toBe("current");
    expect(banner()).toBeNull();
  });

  it.each([
    { manual: false, rejection: "offline", outcome: undefined, warned: [["Update check failed:", "offline"]] },
    {
      manual: false,
      rejection: UPDATE_ELSEWHERE,
      outcome: undefined,
      warned: [["Update check failed:", UPDATE_ELSEWHERE]],
    },
    { manual: true, rejection: "offline", outcome: "error", warned: [] },
    { manual: true, rejection: UPDATE_ELSEWHERE, outcome: UPDATE_ELSEWHERE, warned: [] },
  ])("a failed check, manual $manual, rejected '$rejection'", async ({ manual, rejection, outcome, warned }) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    fake.fail(CHECK, rejection);
    render(<UpdateBanner />);
    if (manual) await expect(act(() => checkForUpdates())).resolves.toBe(outcome);
    else await wait(4000);
    expect(warn.mock.calls).toEqual(warned);
    expect(banner()).toBeNull();
  });

  it("answers error with no banner mounted", async () => {
    await expect(checkForUpdates()).resolves.toBe("error");
    render(<UpdateBanner />).unmount();
    await expect(checkForUpdates()).resolves.toBe("error");
    await wait(5000);
    expect(checks()).toBe(0);
  });

  it("shows the offer again after Later when a check finds it", async () => {
    await shownOffer();
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(banner()).toBeNull();
    await expect(act(() => checkForUpdates())).resolves.toBe("available");
    expect(buttons()).toEqual(["Install and restart", "Later"]);
  });
});

describe("installing", () => {
  // An install that reports through the captured handler and answers when told.
  function holdInstall() {
    const answer = deferred<null>();
    const sent = { onEvent: (_e: UpdateEvent) => {} };
    fake.answer(INSTALL, (args: { onEvent: (e: UpdateEvent) => void }) => {
      sent.onEvent = args.onEvent;
      return answer.promise;
    });
    fake.answer(RESTART, () => new Promise(() => {}));
    return { answer, send: (...events: UpdateEvent[]) => act(() => events.forEach((e) => sent.onEvent(e))) };
  }
  const bar = () => {
    const p = banner()?.querySelector("progress");
    return p ? [p.getAttribute("value"), p.getAttribute("max")] : null;
  };
  const started = (contentLength?: number): UpdateEvent => ({
    event: "Started",
    data: contentLength === undefined ? {} : { contentLength },
  });
  const progress = (chunkLength: number): UpdateEvent => ({ event: "Progress", data: { chunkLength } });
  const finished: UpdateEvent = { event: "Finished" };

  it.each([
    { name: "Started 100, Progress 30", events: [started(100), progress(30)], bar: ["30", "100"], text: "Downloading" },
    {
      name: "then Progress 80 (capped)",
      events: [started(100), progress(30), progress(80)],
      bar: ["100", "100"],
      text: "Downloading",
    },
    { name: "then Finished", events: [started(100), progress(30), finished], bar: ["1", "1"], text: "Installing" },
    { name: "Started without a length", events: [started()], bar: [null, null], text: "Downloading" },
    { name: "no length, then Progress 50", events: [started(), progress(50)], bar: [null, null], text: "Downloading" },
    {
      name: "no length, then Finished",
      events: [started(), progress(50), finished],
      bar: ["1", "1"],
      text: "Installing",
    },
  ])("$name → bar $bar, $text", async ({ events, bar: expected, text }) => {
    await shownOffer();
    const install = holdInstall();
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    await install.send(...events);
    expect(bar()).toEqual(expected);
    expect(bannerText()).toHaveTextContent(`Version 0.2.2 is ready. ${text}`);
    expect(bannerText()?.querySelector(".busy")).not.toBeNull();
    expect(buttons()).toEqual([]);
  });

  it("installs once per click sequence with the check's rid, ignores late events and restarts", async () => {
    await shownOffer();
    const install = holdInstall();
    const button = screen.getByRole("button", { name: "Install and restart" });
    // Both clicks land before the banner re-renders without its buttons.
    act(() => {
      button.click();
      button.click();
    });
    await install.send(started(100), progress(30));
    expect(fake.callsOf(INSTALL).map((c) => (c.args as { rid: number }).rid)).toEqual([3]);
    await act(async () => install.answer.resolve(null));
    await install.send(progress(50), finished);
    expect(bar()).toEqual(["30", "100"]);
    expect(fake.callsOf(RESTART)).toHaveLength(1);
  });

  it.each([
    {
      failing: INSTALL,
      text: "It didn't install: X",
      first: "Install and restart",
      retried: { [INSTALL]: 2, [RESTART]: 0 },
    },
    {
      failing: RESTART,
      text: "It installed but couldn't restart: X",
      first: "Restart",
      retried: { [INSTALL]: 1, [RESTART]: 2 },
    },
  ])("a failure of $failing reads '$text'; $first tries again", async ({ failing, text, first, retried }) => {
    await shownOffer();
    fake.answer(INSTALL, null);
    fake.answer(RESTART, null);
    fake.fail(failing, "X");
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    await settle();
    expect(bannerText()).toHaveTextContent(`Version 0.2.2 is ready. ${text}`);
    expect(bannerText()).toHaveAttribute("title", "X");
    expect(buttons()).toEqual([first, "Later"]);
    fireEvent.click(screen.getByRole("button", { name: first }));
    await settle();
    expect({ [INSTALL]: fake.callsOf(INSTALL).length, [RESTART]: fake.callsOf(RESTART).length }).toEqual(retried);
  });
});

describe("update check outside the shell", () => {
  it("answers error at once and never calls the updater", async () => {
    fake.uninstall();
    vi.resetModules();
    const bridge = await import("../ground/bridge");
    const notices = await import("./index");
    const check = vi.spyOn(bridge.updater, "check");
    const warn = vi.spyOn(console, "warn");
    render(<notices.UpdateBanner />);
    await expect(notices.checkForUpdates()).resolves.toBe("error");
    await wait(5000);
    expect(check).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });
});
