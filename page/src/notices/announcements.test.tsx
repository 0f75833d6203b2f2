import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Announcement } from "../generated/commands";
import { installFakeShell } from "../testing/fakeShell";

const fake = installFakeShell();
const { pickAnnouncement } = await import("./pickAnnouncement");
const { announcementCountdown } = await import("./announcementCountdown");
const { useAnnouncements, LATER_MS, REFRESH_MS, TICK_MS } = await import("./useAnnouncements");
const { AnnouncementBar } = await import("./AnnouncementBar");
const { AnnouncementCard } = await import("./AnnouncementCard");

const NOW = Date.parse("2025-05-01T12:00:00Z");
const iso = (ms: number) => new Date(ms).toISOString();

function announcement(id: string, extra: Partial<Announcement> = {}): Announcement {
  return {
    id,
    style: "bar",
    kind: "news",
    label: null,
    title: `Title ${id}`,
    message: null,
    action: { label: "Go", url: `https://example.org/${id}` },
    starts: null,
    ends: null,
    plans: [],
    countdown: false,
    ...extra,
  };
}

const settle = () => act(async () => {});
const stored = () => JSON.parse(localStorage.getItem("preview.announcements") ?? "null");

describe("pickAnnouncement", () => {
  const state = { dismissed: [] as unknown[], later: {} as Record<string, unknown> };
  it.each<[string, Partial<Announcement>, Partial<typeof state>, string]>([
    ["the first", {}, {}, "A"],
    ["dismissed", {}, { dismissed: ["A"] }, "B"],
    ["another plan", { plans: ["pro"] }, {}, "B"],
    ["plans with free", { plans: ["pro", "free"] }, {}, "A"],
    ["not started", { starts: iso(NOW + 1) }, {}, "B"],
    ["unreadable start", { starts: "soon" }, {}, "A"],
    ["empty start", { starts: "" }, {}, "A"],
    ["ended", { ends: iso(NOW) }, {}, "B"],
    ["postponed until now", {}, { later: { A: NOW } }, "A"],
    ["postponed past now", {}, { later: { A: NOW + 1 } }, "B"],
    ["postponed by a text", {}, { later: { A: "x" } }, "A"],
  ])("%s", (_, a, s, want) => {
    const list = [announcement("A", a), announcement("B")];
    expect(pickAnnouncement(list, NOW, "free", { ...state, ...s })?.id).toBe(want);
  });

  it("shows a future start once its time comes, and nothing when none is due", () => {
    const list = [announcement("A", { starts: iso(NOW + 1) })];
    expect(pickAnnouncement(list, NOW, "free", state)).toBeNull();
    expect(pickAnnouncement(list, NOW + 1, "free", state)?.id).toBe("A");
  });
});

describe("announcementCountdown", () => {
  const MIN = 60_000;
  it.each<[number, string | null]>([
    [90 * MIN, "1h 30m left"],
    [30_000, "1m left"],
    [60 * MIN - 1000, "59m left"],
    [24 * 60 * MIN, "24h 0m left"],
    [25 * 60 * MIN, null],
    [-1, null],
  ])("%d ms left", (left, text) => {
    expect(announcementCountdown(announcement("A", { countdown: true, ends: iso(NOW + left) }), NOW)).toBe(text);
  });
  it("needs the countdown flag and a readable end", () => {
    expect(announcementCountdown(announcement("A", { ends: iso(NOW + 60_000) }), NOW)).toBeNull();
    expect(announcementCountdown(announcement("A", { countdown: true, ends: "soon" }), NOW)).toBeNull();
  });
});

describe("useAnnouncements", () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: NOW, toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "Date"] });
    localStorage.clear();
    fake.reset();
  });
  afterEach(() => vi.useRealTimers());

  it("asks at mount and every six hours; a failure keeps the list", async () => {
    fake.answer("announcements", [announcement("A")]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { result } = renderHook(() => useAnnouncements());
    await settle();
    expect(fake.callsOf("announcements")).toHaveLength(1);
    expect(result.current.item?.id).toBe("A");
    fake.fail("announcements", "offline");
    await act(async () => vi.advanceTimersByTime(REFRESH_MS));
    expect(fake.callsOf("announcements")).toHaveLength(2);
    expect(result.current.item?.id).toBe("A");
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it("keeps the last 50 dismissals without duplicates", async () => {
    fake.answer("announcements", []);
    const { result } = renderHook(() => useAnnouncements());
    await settle();
    act(() => {
      for (let i = 0; i < 51; i++) result.current.dismiss(`id${i}`);
    });
    act(() => result.current.dismiss("id10"));
    const dismissed = stored().dismissed as string[];
    expect(dismissed).toHaveLength(50);
    expect(dismissed[0]).toBe("id1");
    expect(dismissed.at(-1)).toBe("id10");
    expect(dismissed.filter((d) => d === "id10")).toHaveLength(1);
  });

  it("'later' hides across a remount until a day has passed", async () => {
    fake.answer("announcements", [announcement("A")]);
    const first = renderHook(() => useAnnouncements());
    await settle();
    act(() => first.result.current.later("A"));
    expect(first.result.current.item).toBeNull();
    expect(stored().later.A).toBe(NOW + LATER_MS);
    first.unmount();
    const second = renderHook(() => useAnnouncements());
    await settle();
    expect(second.result.current.item).toBeNull();
    await act(async () => vi.advanceTimersByTime(LATER_MS + TICK_MS));
    expect(second.result.current.item?.id).toBe("A");
  });

  it("shows a near start after one tick and replaces a bad stored state at mount", async () => {
    localStorage.setItem("preview.announcements", JSON.stringify({ dismissed: "x" }));
    fake.answer("announcements", [announcement("A", { starts: iso(NOW + 10_000) })]);
    const { result } = renderHook(() => useAnnouncements());
    await settle();
    expect(stored()).toEqual({ dismissed: [], later: {} });
    expect(result.current.item).toBeNull();
    await act(async () => vi.advanceTimersByTime(TICK_MS));
    expect(result.current.item?.id).toBe("A");
  });
});

describe("notices", () => {
  const props = { now: NOW, onDismiss: () => {}, onLater: () => {} };
  beforeEach(() => fake.reset());

  it("a bar leads with the label, else the title", () => {
    const { rerender } = render(
      <AnnouncementBar {...props} onAction={() => {}} item={announcement("A", { label: "New", message: "More" })} />,
    );
    expect(document.querySelector(".announce-lead")?.textContent).toBe("New");
    expect(document.querySelector(".announce-text")?.textContent).toBe("Title A. More");
    rerender(<AnnouncementBar {...props} onAction={() => {}} item={announcement("A", { message: "More" })} />);
    expect(document.querySelector(".announce-lead")?.textContent).toBe("Title A");
    expect(document.querySelector(".announce-text")?.textContent).toBe("More");
  });

  it("an unknown kind looks like news with the tag icon", () => {
    render(<AnnouncementBar {...props} onAction={() => {}} item={announcement("A", { kind: "promo" })} />);
    const bar = screen.getByRole("region", { name: "Announcement" });
    expect(bar.classList.contains("news")).toBe(true);
    expect(bar.querySelector("svg.lucide-tag")).not.toBeNull();
  });

  it.each([
    ["opens", true],
    ["fails to open", false],
  ])("the action reports a follow after the link %s", async (_, opens) => {
    if (opens) fake.answer("plugin:opener|open_url", null);
    else fake.fail("plugin:opener|open_url", "no browser");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const onAction = vi.fn();
    render(<AnnouncementCard {...props} onAction={onAction} item={announcement("A")} />);
    fireEvent.click(screen.getByRole("button", { name: "Go" }));
    expect(onAction).not.toHaveBeenCalled();
    await settle();
    expect(fake.callsOf("plugin:opener|open_url")[0].args).toEqual({ url: "https://example.org/A" });
    expect(onAction).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });

  it("a card without a label keeps an empty pill and shows a message only when there is one", () => {
    const { rerender } = render(<AnnouncementCard {...props} onAction={() => {}} item={announcement("A")} />);
    expect(document.querySelector(".announce-pill")?.textContent).toBe("");
    expect(document.querySelector(".announce-message")).toBeNull();
    rerender(<AnnouncementCard {...props} onAction={() => {}} item={announcement("A", { message: "More" })} />);
    expect(document.querySelector(".announce-message")?.textContent).toBe("More");
  });
});
