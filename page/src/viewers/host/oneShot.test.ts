import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeWorker } from "../../testing/fakeWorker";
import { TableBuilder, tableBuffers } from "./sheet/table";
import { oneShot } from "./oneShot";

afterEach(() => vi.useRealTimers());

describe("oneShot", () => {
  const options = { limit: 1000, timeout: "Too slow.", fallback: "Could not read this file." };

  it.each([
    ["a reply", (w: FakeWorker) => w.reply({ ok: 1 }), { ok: 1 }, null],
    ["an error event without a message", (w: FakeWorker) => w.fail(), null, "Could not read this file."],
    ["an error event with one", (w: FakeWorker) => w.fail("Boom"), null, "Boom"],
    [
      "a message that cannot be read",
      (w: FakeWorker) => w.onmessageerror?.({} as MessageEvent),
      null,
      "Could not read this file.",
    ],
    ["no answer within the limit", () => vi.advanceTimersByTime(1000), null, "Too slow."],
  ])("settles on %s and ends the worker", async (_, act, value, error) => {
    vi.useFakeTimers();
    const worker = new FakeWorker();
    const job = oneShot(worker.asWorker(), "go", [], options);
    act(worker);
    if (error) await expect(job.promise).rejects.toThrow(error);
    else await expect(job.promise).resolves.toEqual(value);
    expect(worker.terminated).toBe(true);
  });

  it("keeps a worker that takes more requests, but not after a timeout", async () => {
    vi.useFakeTimers();
    const worker = new FakeWorker();
    const first = oneShot(worker.asWorker(), 1, [], { ...options, keep: true });
    worker.reply("one");
    await expect(first.promise).resolves.toBe("one");
    expect(worker.terminated).toBe(false);
    const second = oneShot(worker.asWorker(), 2, [], { ...options, keep: true });
    vi.advanceTimersByTime(1000);
    await expect(second.promise).rejects.toThrow("Too slow.");
    expect(worker.terminated).toBe(true);
  });

  it("hands the partial answers on and settles on the last, within one limit", async () => {
    vi.useFakeTimers();
    const worker = new FakeWorker();
    const seen: unknown[] = [];
    const partial = (a: { head?: number }) => a.head !== undefined && seen.push(a.head) > 0;
    const job = oneShot<{ head?: number; all?: number }>(worker.asWorker(), "go", [], { ...options, partial });
    worker.reply({ head: 1 });
    worker.reply({ head: 2 });
    expect(worker.terminated).toBe(false);
    worker.reply({ all: 3 });
    await expect(job.promise).resolves.toEqual({ all: 3 });
    expect(seen).toEqual([1, 2]);
    expect(worker.terminated).toBe(true);
    const slow = oneShot(new FakeWorker().asWorker(), "go", [], { ...options, partial });
    vi.advanceTimersByTime(1000);
    await expect(slow.promise).rejects.toThrow("Too slow.");
  });

  it("ignores a late reply after cancel", async () => {
    const worker = new FakeWorker();
    const job = oneShot(worker.asWorker(), "go");
    let settled = false;
    job.promise.then(
      () => (settled = true),
      () => (settled = true),
    );
    job.cancel();
    expect(worker.terminated).toBe(true);
    worker.reply("late");
    await Promise.resolve();
    expect(settled).toBe(false);
  });

  it("lists each buffer of three empty sheets once", () => {
    const sheets = ["a", "b", "c"].map((name) => new TableBuilder().done(name, false));
    const transfer = tableBuffers(sheets);
    expect(transfer.length).toBe(9);
    expect(new Set(transfer).size).toBe(9);
    const worker = new FakeWorker();
    oneShot(worker.asWorker(), { sheets }, transfer);
    expect(() => structuredClone({ sheets }, { transfer })).not.toThrow();
  });
});
