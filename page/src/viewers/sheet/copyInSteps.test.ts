import { describe, expect, it } from "vitest";
import { copyInSteps } from "./copyInSteps";

const filled = (n: number) => Uint8Array.from({ length: n }, (_, i) => i % 251).buffer;

describe("copyInSteps", () => {
  it.each([
    ["one step", 10, 16],
    ["steps that end on the length", 48, 16],
    ["a short last step", 50, 16],
    ["nothing", 0, 16],
  ])("copies %s", async (_, n, step) => {
    const bytes = filled(n);
    const copy = await copyInSteps(bytes, () => false, step);
    expect(copy).not.toBe(bytes);
    expect([...new Uint8Array(copy!)]).toEqual([...new Uint8Array(bytes)]);
    expect(bytes.byteLength).toBe(n);
  });

  it("answers null once stopped between steps", async () => {
    let steps = 0;
    expect(await copyInSteps(filled(50), () => ++steps > 2, 16)).toBeNull();
    expect(steps).toBe(3);
  });
});
