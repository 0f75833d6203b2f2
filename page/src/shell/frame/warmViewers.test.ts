import { describe, expect, it } from "vitest";
import type { ComponentType } from "react";
import type { ViewerDescriptor, ViewerProps } from "../../viewers/types";
import { warmViewers } from "./warmViewers";

// A viewer whose code load is noted and answers when the test releases it.
function lazy(id: string, log: string[], gates: (() => void)[], fails = false): ViewerDescriptor {
  const Component = (() => null) as unknown as ComponentType<ViewerProps> & { preload: () => Promise<void> };
  Component.preload = () => {
    log.push(id);
    return new Promise<void>((resolve) => gates.push(resolve)).then(() => {
      if (!fails) return;
      log.push(`${id} failed`);
      throw new Error("no code");
    });
  };
  return { id, label: id, extensions: [id], Component } as unknown as ViewerDescriptor;
}

describe("warmViewers", () => {
  it("loads the known kinds' viewers one after another, past a failed one and an unknown kind", async () => {
    const log: string[] = [];
    const gates: (() => void)[] = [];
    const viewers = new Map([
      ["pdf", lazy("pdf", log, gates, true)],
      ["txt", lazy("txt", log, gates)],
    ]);
    const done = warmViewers(
      [
        { ext: "pdf", isText: false },
        { ext: "nope", isText: false },
        { ext: "txt", isText: true },
      ],
      (kind) => viewers.get(kind.ext),
    );
    const flush = () => new Promise((r) => setTimeout(r, 0));
    await flush();
    expect(log).toEqual(["pdf"]);
    gates.shift()!();
    await flush();
    expect(log).toEqual(["pdf", "pdf failed", "txt"]);
    gates.shift()!();
    await expect(done).resolves.toBeUndefined();
  });
});
