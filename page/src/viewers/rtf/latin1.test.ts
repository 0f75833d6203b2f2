import { describe, expect, it } from "vitest";
import { latin1 } from "./render";

describe("latin1", () => {
  it("reads every byte as the code unit of the same value, over long texts too", () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    const text = latin1(bytes);
    expect(text).toHaveLength(bytes.length);
    expect(Array.from(text, (c) => c.charCodeAt(0))).toEqual([...bytes]);
  });
});
