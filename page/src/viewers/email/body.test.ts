import { describe, expect, it } from "vitest";
import { boundBody } from "./body";
import type { Email } from "./message";

const email = (html?: string, text?: string) => ({ headers: [], attachments: [], html, text }) as unknown as Email;

describe("boundBody", () => {
  it.each([
    ["an HTML body past the bound is cut", email("<p>" + "a".repeat(20)), 10, "<p>aaaaaaa", undefined, true],
    ["a text body past the bound is cut", email(undefined, "b".repeat(11)), 10, undefined, "b".repeat(10), true],
    ["a body within the bound stays", email("<p>hi</p>", "hi"), 10, "<p>hi</p>", "hi", undefined],
    ["a cut never splits a surrogate pair", email("aaaaaaaaa😀"), 10, "aaaaaaaaa", undefined, true],
  ])("%s", (_, given, max, html, text, cut) => {
    const shown = boundBody(given, max);
    expect([shown.html, shown.text, shown.bodyCut]).toEqual([html, text, cut]);
  });
});
