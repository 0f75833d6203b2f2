import { describe, expect, it } from "vitest";
import { trimBody } from "./trimBody";

const p = (t: string) => `<w:p><w:r><w:t>${t}</w:t></w:r></w:p>`;
const doc = (body: string) => `<w:document><w:body>${body}</w:body></w:document>`;
const sect = '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>';
const table = `<w:tbl><w:tr><w:tc>${p("c1")}</w:tc><w:tc>${p("c2")}<w:tbl><w:tr><w:tc>${p("n")}</w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>`;

describe("trimBody", () => {
  it.each([
    ["a short body as it stands", doc(p("a") + p("b") + sect), 2, doc(p("a") + p("b") + sect), false],
    [
      "the first paragraphs and the body's section",
      doc(p("a") + p("b") + p("c") + sect),
      2,
      doc(p("a") + p("b") + sect),
      true,
    ],
    ["a table kept whole", doc(p("a") + table + p("z") + sect), 2, doc(p("a") + table + sect), true],
    ["no section properties", doc(p("a") + p("b")), 1, doc(p("a")), true],
  ])("keeps %s", (_, xml, limit, expected, cut) => {
    expect(trimBody(xml, limit)).toEqual({ xml: expected, cut });
  });
});
