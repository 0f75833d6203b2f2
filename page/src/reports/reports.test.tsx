import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";

const fake = installFakeShell("main");
const { ErrorBoundary, installErrorHooks } = await import("./index");

const REPORT = "report_window_error";
const reports = () => fake.callsOf(REPORT).map((c) => (c.args as { error: Record<string, unknown> }).error);

function Broken({ value }: { value: unknown }): never {
  throw value;
}

beforeEach(() => {
  fake.reset();
  // The shell's interim answer; the page ignores a failed report.
  fake.fail(REPORT, "This build cannot do that yet.");
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("ErrorBoundary", () => {
  it("shows the crash page when the frame throws, and reports it", () => {
    render(
      <ErrorBoundary>
        <Broken value={new TypeError("no frame")} />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("main")).toHaveClass("status-page", "crash-page");
    expect(screen.getByRole("heading")).toHaveTextContent("Something went wrong");
    expect(screen.getByText(/Your files are safe\./)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Reload the window" })).toHaveClass("suggested", "pill");
    expect(document.querySelector("svg.status-icon")).not.toBeNull();
    const [report] = reports();
    expect(report).toMatchObject({ source: "render", name: "TypeError", message: "no frame" });
    expect(report.frames).toEqual(expect.arrayContaining([expect.objectContaining({ platform: "web:javascript" })]));
    expect(report.component_stack).toMatch(/Broken/);
  });

  it("uses the fallback with a thrown text as an Error, and retries on a new reset key", () => {
    function Pane() {
      const [key, setKey] = useState("a:1");
      return (
        <>
          <button onClick={() => setKey("a:2")}>touch</button>
          <ErrorBoundary resetKey={key} fallback={(e) => <p>Failed: {e.message}</p>}>
            {key === "a:1" ? <Broken value="bad bytes" /> : <p>shown</p>}
          </ErrorBoundary>
        </>
      );
    }
    render(<Pane />);
    expect(screen.getByText("Failed: bad bytes")).toBeInTheDocument();
    fireEvent.click(screen.getByText("touch"));
    expect(screen.getByText("shown")).toBeInTheDocument();
  });
});

describe("installErrorHooks", () => {
  it.each([
    {
      name: "an uncaught error",
      event: () => new ErrorEvent("error", { error: new RangeError("too far"), message: "Uncaught RangeError" }),
      report: { source: "error", name: "RangeError", message: "too far" },
    },
    {
      name: "an error event without an error object",
      event: () => new ErrorEvent("error", { message: "Script error." }),
      report: { source: "error", name: "Error", message: "Script error.", frames: [] },
    },
    {
      name: "a rejection with a text",
      event: () => Object.assign(new Event("unhandledrejection"), { reason: "gone" }),
      report: { source: "unhandledrejection", name: "Error", message: "gone", frames: [], component_stack: null },
    },
    {
      name: "a rejection with undefined",
      event: () => Object.assign(new Event("unhandledrejection"), { reason: undefined }),
      report: { source: "unhandledrejection", name: "Error", message: "undefined" },
    },
  ])("reports $name", ({ event, report }) => {
    const remove = installErrorHooks();
    window.dispatchEvent(event());
    remove();
    expect(reports()).toEqual([expect.objectContaining(report)]);
  });
});

describe("outside the shell", () => {
  it("still shows the crash page", async () => {
    fake.uninstall();
    vi.resetModules();
    const outside = await import("./index");
    render(
      <outside.ErrorBoundary>
        <Broken value={new Error("x")} />
      </outside.ErrorBoundary>,
    );
    expect(screen.getByRole("heading")).toHaveTextContent("Something went wrong");
  });
});
