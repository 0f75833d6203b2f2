import { describe, expect, it } from "vitest";
import { fitHeader } from "./headerFit";

describe("what of a header's end area shows", () => {
  // Widths as in the main header with the PDF toolbar: toolbar 190, zoom 81, overflow button 31, gap 4.
  const pdf = { toolbar: 190, zoom: 81, more: 31, gap: 4 };
  it.each([
    { what: "everything fits", room: 400, fit: { fold: false, zoom: true } },
    { what: "exactly fits, gaps counted", room: 194 + 85, fit: { fold: false, zoom: true } },
    { what: "one pixel short: zoom goes first", room: 194 + 84, fit: { fold: false, zoom: false } },
    { what: "toolbar alone still fits", room: 194, fit: { fold: false, zoom: false } },
    { what: "toolbar folds, zoom comes back beside the overflow button", room: 193, fit: { fold: true, zoom: true } },
    { what: "only the overflow button", room: 100, fit: { fold: true, zoom: false } },
    { what: "no room at all", room: -20, fit: { fold: true, zoom: false } },
  ])("$what", ({ room, fit }) => {
    expect(fitHeader({ room, ...pdf })).toEqual(fit);
  });

  it.each([
    {
      what: "an empty toolbar never folds",
      input: { room: 10, toolbar: 0, zoom: 81, more: 31, gap: 4 },
      fit: { fold: false, zoom: false },
    },
    {
      what: "no zoom buttons take no room",
      input: { room: 194, toolbar: 190, zoom: 0, more: 31, gap: 4 },
      fit: { fold: false, zoom: true },
    },
    {
      what: "nothing optional and no room",
      input: { room: -50, toolbar: 0, zoom: 0, more: 31, gap: 4 },
      fit: { fold: false, zoom: false },
    },
  ])("$what", ({ input, fit }) => {
    expect(fitHeader(input)).toEqual(fit);
  });
});
