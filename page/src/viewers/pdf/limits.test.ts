import { describe, expect, it } from "vitest";
import { openFailure } from "./errors";
import { MAX_PAGES, checkPageCount } from "./limits";

describe("page count cap", () => {
  it.each([
    [1, true],
    [MAX_PAGES, true],
    [MAX_PAGES + 1, false],
    [100_000_000, false],
    [Number.NaN, false],
  ])("%d pages are believed: %s", (numPages, believed) => {
    if (believed) expect(() => checkPageCount({ numPages })).not.toThrow();
    else expect(() => checkPageCount({ numPages })).toThrow();
  });

  it("past the cap, shows the damaged-file message", () => {
    let failure: unknown;
    try {
      checkPageCount({ numPages: 10 ** 8 });
    } catch (error) {
      failure = error;
    }
    expect(openFailure(failure)).toBe("This file is not a PDF, or it is damaged.");
  });
});
