import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";

const chat = vi.hoisted(() => ({
  available: true,
  reason: null as string | null,
  userState: "anonymous",
  distinctId: "anon",
  sent: { ok: true } as unknown,
}));
const ph = vi.hoisted(() => ({
  init: vi.fn(),
  reset: vi.fn(),
  identify: vi.fn(),
  get_property: vi.fn((key: string) => (key === "$user_state" ? chat.userState : undefined)),
  get_distinct_id: vi.fn(() => chat.distinctId),
  conversations: {
    isAvailable: vi.fn(() => chat.available),
    getUnavailableReason: vi.fn(() => chat.reason),
    sendMessage: vi.fn(async () => chat.sent),
  },
}));
vi.mock("posthog-js/dist/module.no-external", () => ({ default: ph }));
vi.mock("posthog-js/dist/conversations", () => ({}));
vi.mock("modern-screenshot", () => ({ domToPng: vi.fn(async () => "data:image/png;base64,WINDOW") }));

const fake = installFakeShell("main");
const support = await import("./support");
const { ReportSheet } = await import("./ReportSheet");

const rows = [
  { label: "App", value: "Kelvara 0.2.1", property: "app_version" },
  { label: "System", value: "Linux, x86_64", property: "system" },
  { label: "Open document", value: "None", property: "document_open" },
];
const report = (over: Partial<import("./support").IssueReport> = {}) => ({
  kind: "bug" as const,
  text: "It crashed",
  email: "  Ann@Example.ORG ",
  screenshot: null,
  details: rows,
  ...over,
});
const uploads = () => fake.callsOf("upload_report_image").map((c) => c.args);

function answerShell() {
  fake.answer("support_config", { key: "k".repeat(48), host: "http://127.0.0.1:18734" });
  fake.answer("plugin:app|version", "0.2.1");
  fake.answer("support_details", { arch: "x86_64" });
  fake.answer(
    "upload_report_image",
    (args: { pngBase64: string }) => `http://127.0.0.1:18734/shots/${args.pngBase64.slice(-4)}.png`,
  );
  fake.answer("plugin:opener|open_url", null);
}

beforeEach(() => {
  fake.reset();
  answerShell();
  Object.assign(chat, {
    available: true,
    reason: null,
    userState: "anonymous",
    distinctId: "anon",
    sent: { ok: true },
  });
  vi.clearAllMocks();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("sendIssueReport", () => {
  it("starts a client that captures nothing on its own, identifies and sends the message", async () => {
    await support.sendIssueReport(report());
    await support.sendIssueReport(report());
    const [[key, options]] = ph.init.mock.calls as unknown as [[string, Record<string, unknown>]];
    expect(ph.init).toHaveBeenCalledTimes(1);
    expect(key).toBe("k".repeat(48));
    const { before_send, ...rest } = options;
    expect(rest).toEqual({
      api_host: "http://127.0.0.1:18734",
      disable_external_dependency_loading: true,
      autocapture: false,
      capture_pageview: false,
      capture_pageleave: false,
      capture_exceptions: false,
      capture_performance: false,
      capture_heatmaps: false,
      capture_dead_clicks: false,
      disable_session_recording: true,
      disable_surveys: true,
      disable_product_tours: true,
      disable_web_experiments: true,
      advanced_disable_feature_flags: true,
      advanced_disable_feature_flags_on_first_load: true,
      person_profiles: "identified_only",
      persistence: "localStorage",
      save_referrer: false,
    });
    const pass = before_send as (e: { event: string } | null) => unknown;
    expect(["$identify", "$set", "$pageview", "$exception"].map((event) => pass({ event }) !== null)).toEqual([
      true,
      true,
      false,
      false,
    ]);
    expect(ph.identify).toHaveBeenCalledWith("ann@example.org", {
      email: "ann@example.org",
      app_version: "Kelvara 0.2.1",
      system: "Linux, x86_64",
      document_open: "None",
    });
    expect(ph.conversations.sendMessage).toHaveBeenCalledWith(
      "[Bug report]\n\nIt crashed\n\n---\nApp: Kelvara 0.2.1\nSystem: Linux, x86_64\nOpen document: None",
      { email: "ann@example.org" },
      true,
    );
  });

  it.each([
    { state: "identified", id: "bob@example.org", reset: true },
    { state: "identified", id: "ann@example.org", reset: false },
    { state: "anonymous", id: "anon", reset: false },
  ])("resets a client $state as $id: $reset", async ({ state, id, reset }) => {
    Object.assign(chat, { userState: state, distinctId: id });
    await support.sendIssueReport(report());
    expect(ph.reset).toHaveBeenCalledTimes(reset ? 1 : 0);
  });

  it("fails after 50 polls of a chat that never comes, with its reason, and uploads nothing", async () => {
    vi.useFakeTimers();
    Object.assign(chat, { available: false, reason: "remote_config_failed" });
    const sending = support.sendIssueReport(report({ screenshot: "data:image/png;base64,NEVER" }));
    const failed = expect(sending).rejects.toThrow("Support is not available (remote_config_failed)");
    await vi.advanceTimersByTimeAsync(9800);
    expect(ph.conversations.isAvailable).toHaveBeenCalledTimes(50);
    await vi.advanceTimersByTimeAsync(200);
    await failed;
    expect(uploads()).toEqual([]);
  });

  it("uploads a screenshot once across retries, and a new one again", async () => {
    chat.sent = null;
    const shot = report({ screenshot: "data:image/png;base64,AAAA" });
    await expect(support.sendIssueReport(shot)).rejects.toThrow("Support is not available");
    chat.sent = { ok: true };
    await support.sendIssueReport(shot);
    expect(uploads()).toEqual([{ pngBase64: "data:image/png;base64,AAAA" }]);
    expect((ph.conversations.sendMessage.mock.calls as unknown as string[][])[1][0]).toContain(
      "\n\nScreenshot: http://127.0.0.1:18734/shots/AAAA.png\n\n---",
    );
    await support.sendIssueReport(report({ screenshot: "data:image/png;base64,BBBB" }));
    expect(uploads()).toHaveLength(2);
  });

  it("fails with the shell's message when the upload is refused", async () => {
    fake.fail("upload_report_image", "The screenshot is too big");
    await expect(support.sendIssueReport(report({ screenshot: "data:image/png;base64,CCCC" }))).rejects.toThrow();
    expect(ph.conversations.sendMessage).not.toHaveBeenCalled();
  });
});

describe("ReportSheet", () => {
  const settle = () => act(async () => {});

  it("stores the address trimmed, and offers mail when sending fails", async () => {
    chat.sent = null;
    const onClose = vi.fn();
    render(<ReportSheet open={null} problem={null} onClose={onClose} />);
    await settle();
    fireEvent.change(screen.getByRole("textbox", { name: "Message" }), { target: { value: "It crashed" } });
    fireEvent.change(screen.getByRole("textbox", { name: /Email/ }), { target: { value: "  Ann@Example.ORG " } });
    fireEvent.submit(document.getElementById("report-form")!);
    expect(screen.getByRole("button", { name: /Sending/ })).toBeDisabled();
    await settle();
    expect(localStorage.getItem("preview.contactEmail")).toBe(JSON.stringify("Ann@Example.ORG"));
    expect(screen.getByRole("alert")).toHaveTextContent("The report did not send. Email it instead");
    fireEvent.click(screen.getByRole("link", { name: "Email it instead" }));
    await settle();
    const [{ args }] = fake.callsOf("plugin:opener|open_url");
    const url = (args as { url: string }).url;
    expect(url).toContain(`?subject=${encodeURIComponent("Kelvara [Bug report]")}&body=`);
    expect(decodeURIComponent(url.split("&body=")[1])).toBe(
      "It crashed\n\n---\nApp: Kelvara 0.2.1\nSystem: Linux, x86_64\nOpen document: None",
    );
    chat.sent = { ok: true };
    fireEvent.submit(document.getElementById("report-form")!);
    await settle();
    expect(screen.getByRole("heading", { name: "Report sent" })).toBeInTheDocument();
    expect(screen.getByText("We'll reply to Ann@Example.ORG.")).toBeInTheDocument();
  });

  it("starts a viewer failure's report with its message and rows first", async () => {
    fake.answer("clean_error", "Bad header in <path>");
    render(
      <ReportSheet
        open={{ label: "PDF", ext: "pdf" }}
        problem={{ viewer: "pdf", ext: "pdf", error: "Bad", path: "/x.pdf" }}
        onClose={() => {}}
      />,
    );
    await settle();
    expect(screen.getByRole("textbox", { name: "Message" })).toHaveValue("A document didn't open.\n\n");
    expect([...document.querySelectorAll(".report-payload dt")].map((e) => e.textContent)).toEqual([
      "Viewer",
      "Error",
      "App",
      "System",
      "Open document",
    ]);
    expect(screen.getByText("PDF (.pdf)")).toBeInTheDocument();
  });

  it("closes on Escape, except while the picker is open", async () => {
    const onClose = vi.fn();
    const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => (cb(0), 0));
    render(<ReportSheet open={null} problem={null} onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Pick an area" }));
    await settle();
    expect(screen.getByRole("dialog", { name: "Pick an area for the screenshot" })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Pick an area for the screenshot" })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    raf.mockRestore();
  });
});

describe("cutArea", () => {
  it("ignores a sliver and cuts at the pixel ratio", async () => {
    const { cutArea } = await import("./AreaPicker");
    const drawImage = vi.fn();
    const made: HTMLCanvasElement[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      made.push(this);
      return { drawImage } as unknown as CanvasRenderingContext2D;
    } as never);
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/png;base64,CUT");
    const picture = document.createElement("img");
    expect(cutArea(picture, { left: 0, top: 0, width: 7, height: 200 }, 2)).toBeNull();
    expect(cutArea(picture, { left: 10, top: 20, width: 100, height: 50 }, 2)).toBe("data:image/png;base64,CUT");
    expect([made[0].width, made[0].height]).toEqual([200, 100]);
    expect(drawImage).toHaveBeenCalledWith(picture, 20, 40, 200, 100, 0, 0, 200, 100);
  });
});
