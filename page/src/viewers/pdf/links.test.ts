import { describe, expect, it } from "vitest";
import { destinationOffset, resolveDestination } from "./destination";
import { openFailure } from "./errors";
import { linkList, linkRoute } from "./links";

describe("linkRoute", () => {
  it.each([
    [{ url: "https://example.org/a" }, { kind: "open", url: "https://example.org/a" }],
    [{ url: "HTTP://example.org" }, { kind: "open", url: "HTTP://example.org" }],
    [{ url: "MAILTO:someone@example.org" }, { kind: "open", url: "MAILTO:someone@example.org" }],
    [{ url: "ftp://example.org/f" }, null],
    [{ url: "tel:+123" }, null],
    [{ url: "javascript:alert(1)", dest: "x" }, null],
    [{ dest: [0, { name: "Fit" }] }, { kind: "dest", dest: [0, { name: "Fit" }] }],
    [{ action: "NextPage" }, { kind: "page", to: "next" }],
    [{ action: "PrevPage" }, { kind: "page", to: "prev" }],
    [{ action: "FirstPage" }, { kind: "page", to: "first" }],
    [{ action: "LastPage" }, { kind: "page", to: "last" }],
    [{ action: "Print" }, null],
    [{ action: "toString" }, null],
  ])("%j", (link, route) => expect(linkRoute(link)).toEqual(route));
});

describe("linkList", () => {
  // A letter page: viewport y runs down from the top.
  const viewport = { convertToViewportPoint: (x: number, y: number) => [x, 792 - y] };
  it("keeps links that lead somewhere, as top-left rectangles", () => {
    const links = linkList(
      [
        { subtype: "Link", rect: [72, 700, 172, 720], url: "https://example.org" },
        { subtype: "Link", rect: [72, 600, 172, 620], dest: "chapter" },
        { subtype: "Link", rect: [72, 500, 172, 520], action: "NextPage" },
        { subtype: "Link", rect: [72, 400, 172, 420] },
        { subtype: "Widget", rect: [0, 0, 10, 10], url: "https://example.org" },
        { subtype: "Link", url: "https://example.org" },
      ],
      viewport,
    );
    expect(links).toEqual([
      { x: 72, y: 72, w: 100, h: 20, url: "https://example.org" },
      { x: 72, y: 172, w: 100, h: 20, dest: "chapter" },
      { x: 72, y: 272, w: 100, h: 20, action: "NextPage" },
    ]);
  });
});

describe("destinations", () => {
  const toY = (y: number) => 792 - y;
  it.each([
    ["XYZ with a top", [0, { name: "XYZ" }, 0, 400, null], (792 - 400) / 792],
    ["XYZ without a top", [0, { name: "XYZ" }, null, null, null], 0],
    ["FitH", [0, { name: "FitH" }, 700], 92 / 792],
    ["FitBH", [0, { name: "FitBH" }, 396], 0.5],
    ["Fit", [0, { name: "Fit" }], 0],
    ["a y that is no number", [0, { name: "FitH" }, "700"], 0],
    ["above the page", [0, { name: "FitH" }, 900], 0],
    ["below the page", [0, { name: "FitH" }, -100], 1],
  ])("%s", (_, dest, offset) => expect(destinationOffset(dest, 792, toY)).toBeCloseTo(offset, 10));

  const ref = { num: 7, gen: 0 };
  const source = {
    getDestination: async (name: string) => (name === "intro" ? [ref, { name: "Fit" }] : name === "empty" ? [] : null),
    getPageIndex: async (r: never) => {
      if (r !== ref) throw new Error("Invalid pageIndex request.");
      return 4;
    },
  };
  it("resolves named destinations, page numbers and page references", async () => {
    expect(await resolveDestination(source, "intro")).toEqual({ page: 4, explicit: [ref, { name: "Fit" }] });
    expect(await resolveDestination(source, [2, { name: "XYZ" }, 0, 10, 0])).toMatchObject({ page: 2 });
    expect(await resolveDestination(source, "missing")).toBeNull();
    expect(await resolveDestination(source, "empty")).toBeNull();
    await expect(resolveDestination(source, [{ num: 9 }, { name: "Fit" }])).rejects.toThrow("Invalid pageIndex");
  });
});

describe("openFailure", () => {
  it.each([
    [
      { name: "PasswordException", message: "No password given" },
      "This PDF is locked with a password. Kelvara can't open locked PDFs yet.",
    ],
    [{ name: "InvalidPDFException", message: "Invalid PDF structure." }, "This file is not a PDF, or it is damaged."],
    [{ name: "ResponseException", message: "404" }, "Could not read this file."],
    [{ name: "MissingPDFException", message: "" }, "Could not read this file."],
    [{ name: "X", message: "m" }, "Could not open this PDF. m"],
    ["plain text", "Could not open this PDF. plain text"],
  ])("%j", (error, message) => expect(openFailure(error)).toBe(message));
});
