// The page's main script, run as a window would run it.
import { screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../src/testing/fakeShell";

let fake: FakeShell | undefined;

async function boot(label?: string) {
  document.body.innerHTML = '<div id="root"></div>';
  if (label) fake = installFakeShell(label);
  vi.resetModules();
  await import("../src/main");
  await waitFor(() => expect(document.querySelector("header.headerbar[data-drag-region]")).not.toBeNull());
}

afterEach(() => {
  fake?.uninstall();
  fake = undefined;
});

describe("boot", () => {
  it("mounts the main frame in a plain browser", async () => {
    await boot();
    expect(document.querySelector(".window")).not.toBeNull();
    expect(screen.getByText("Kelvara")).toHaveClass("title");
    expect(document.documentElement.dataset.style).toBe("gnome");
  });

  it("mounts the pop-out frame in a window labelled pop-", async () => {
    await boot("pop-3");
    expect(document.querySelector(".pop")).not.toBeNull();
    expect(document.querySelector(".window")).toBeNull();
    expect(fake!.calls.map((c) => c.cmd)).not.toContain("plugin:window|set_theme");
  });
});
