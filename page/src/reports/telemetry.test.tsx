import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";
import type { DocumentInfo } from "../viewers/types";

const fake = installFakeShell("main");
const { TelemetryNotice, PrivacySection, reportOpened, keepReported } = await import("./index");
type Status = import("./telemetry").TelemetryStatus;

const status = (over: Partial<Status> = {}): Status => ({
  available: true,
  on: true,
  notice_seen: false,
  existing: false,
  ...over,
});
const settle = () => act(async () => {});
let warn: ReturnType<typeof vi.spyOn>;

function Held({ start, part }: { start: Status | null; part: "notice" | "switch" }) {
  const [s, setS] = useState(start);
  return part === "notice" ? (
    <TelemetryNotice status={s} onStatus={setS} />
  ) : (
    <PrivacySection status={s} onStatus={setS} />
  );
}

beforeEach(() => {
  fake.reset();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("TelemetryNotice", () => {
  it.each([
    { existing: false, button: "Turn off", cmd: "set_telemetry", args: { on: false } },
    { existing: false, button: "OK", cmd: "dismiss_telemetry_notice", args: undefined },
    { existing: true, button: "Not now", cmd: "dismiss_telemetry_notice", args: undefined },
    { existing: true, button: "Turn on", cmd: "set_telemetry", args: { on: true } },
  ])(
    "existing $existing: '$button' calls $cmd; an answer hides it, a refusal keeps it",
    async ({ existing, button, cmd, args }) => {
      fake.fail(cmd, "Refused.");
      render(<Held start={status({ existing })} part="notice" />);
      fireEvent.click(screen.getByRole("button", { name: button }));
      await settle();
      expect(screen.getByRole("status")).toBeInTheDocument();
      expect(warn).toHaveBeenCalled();
      fake.answer(cmd, status({ existing, notice_seen: true, on: args?.on ?? !existing }));
      fireEvent.click(screen.getByRole("button", { name: button }));
      await settle();
      expect(screen.queryByRole("status")).toBeNull();
      expect(fake.callsOf(cmd).map((c) => c.args)).toEqual([args, args]);
    },
  );

  it.each([
    { existing: false, text: "Kelvara sends anonymous usage stats, never your files or their names. What is sent" },
    {
      existing: true,
      text: "Help improve Kelvara by sending anonymous usage stats? They never include your files or their names. What is sent",
    },
  ])("tells or asks (existing $existing)", ({ existing, text }) => {
    render(<Held start={status({ existing })} part="notice" />);
    expect(screen.getByRole("status").querySelector(".banner-text")).toHaveTextContent(text, {
      normalizeWhitespace: false,
    });
  });

  it.each([
    { name: "no status", start: null },
    { name: "not available", start: status({ available: false }) },
    { name: "already seen", start: status({ notice_seen: true }) },
  ])("is not shown with $name", ({ start }) => {
    render(<Held start={start} part="notice" />);
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("PrivacySection", () => {
  it("shows the shell's answer, not the click", async () => {
    let answer!: (s: Status) => void;
    fake.answer("set_telemetry", () => new Promise<Status>((r) => (answer = r)));
    render(<Held start={status({ notice_seen: true })} part="switch" />);
    const box = screen.getByRole("switch", { name: "Send anonymous usage stats" });
    expect(box).toBeChecked();
    fireEvent.click(box);
    await settle();
    expect(box).toBeChecked();
    await act(async () => answer(status({ notice_seen: true, on: false })));
    expect(box).not.toBeChecked();
    expect(fake.callsOf("set_telemetry").map((c) => c.args)).toEqual([{ on: false }]);

    fake.fail("set_telemetry", "Refused.");
    fireEvent.click(box);
    await settle();
    expect(box).not.toBeChecked();
    expect(warn).toHaveBeenCalled();
  });

  it.each([null, status({ available: false })])("is left out without an available status (%o)", (start) => {
    render(<Held start={start} part="switch" />);
    expect(screen.queryByText("Privacy")).toBeNull();
    expect(fake.calls).toEqual([]);
  });
});

describe("reportOpened", () => {
  const doc = (path: string): DocumentInfo => ({ path, name: "a", ext: "pdf", size: 2048, modified: 1, isText: false });
  const opened = () => fake.callsOf("track").map((c) => c.args);

  it("sends document_opened once per path while it stays open", async () => {
    fake.answer("track", null);
    reportOpened(doc("/d/a.pdf"), "pdf");
    reportOpened(doc("/d/a.pdf"), "pdf");
    reportOpened(doc("/d/b.pdf"), null);
    expect(opened()).toEqual([
      { event: { event: "document_opened", viewer: "pdf", ext: "pdf", size: 2048 } },
      { event: { event: "document_opened", viewer: null, ext: "pdf", size: 2048 } },
    ]);
    keepReported(["/d/b.pdf"]);
    reportOpened(doc("/d/a.pdf"), "pdf");
    reportOpened(doc("/d/b.pdf"), null);
    expect(opened()).toHaveLength(3);
  });

  it("only warns when the shell refuses", async () => {
    fake.fail("track", "Refused.");
    reportOpened(doc("/d/c.pdf"), "pdf");
    await settle();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("Refused."));
  });
});
