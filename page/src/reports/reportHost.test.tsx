import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";

const fake = installFakeShell("main");
const { ReportHost, openReport } = await import("./index");

describe("ReportHost", () => {
  it("opens a mail message instead of the sheet when the build has no support chat", async () => {
    fake.answer("support_config", null);
    fake.answer("plugin:app|version", "0.2.1");
    fake.answer("plugin:opener|open_url", null);
    render(<ReportHost open={null} />);
    await act(async () => openReport());
    expect(screen.queryByRole("dialog")).toBeNull();
    const [{ args }] = fake.callsOf("plugin:opener|open_url");
    const url = (args as { url: string }).url;
    expect(url).toMatch(/^mailto:[^?]*\?subject=Kelvara%20issue&body=/);
    expect(decodeURIComponent(url.split("&body=")[1])).toMatch(/^\n\n---\nKelvara 0\.2\.1 on (Linux|macOS|Windows)$/);
  });

  it("hands the shell's text on when no mail program opens", async () => {
    fake.answer("support_config", null);
    fake.answer("plugin:app|version", "0.2.1");
    fake.fail("plugin:opener|open_url", "No application is registered as handling this file");
    const onError = vi.fn();
    render(<ReportHost open={null} onError={onError} />);
    await act(async () => openReport());
    expect(onError.mock.calls).toEqual([["No application is registered as handling this file"]]);
  });
});
