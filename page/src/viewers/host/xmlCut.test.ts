import { describe, expect, it } from "vitest";
import { parseDocumentXml } from "./xml";
import { cutXmlElements } from "./xmlCut";

const P = new Set(["p"]);
const cells = (n: number, from = 0) => Array.from({ length: n }, (_, i) => `<p n="${from + i}"/>`).join("");

describe("cutXmlElements", () => {
  it.each([
    ["under the limit", `<d>${cells(3)}</d>`, 3, undefined, `<d>${cells(3)}</d>`, 3],
    ["past the limit", `<d>${cells(5)}</d>`, 3, undefined, `<d>${cells(3)}</d>`, 5],
    [
      "inside open wrappers, closed again",
      `<?xml version="1.0"?><d><s><t><p>a</p><p>b</p></t><p>c</p></s><e/></d>`,
      1,
      undefined,
      `<?xml version="1.0"?><d><s><t><p>a</p></t></s></d>`,
      3,
    ],
    [
      "a limit reached inside a table row",
      `<d><tbl><tr><p>a</p><p>b</p></tr></tbl><p>c</p></d>`,
      1,
      undefined,
      `<d><tbl><tr><p>a</p></tr></tbl></d>`,
      3,
    ],
    [
      "counted only inside the first scope",
      `<f><m>${cells(3)}</m><m>${cells(4)}</m></f>`,
      2,
      "m",
      `<f><m>${cells(2)}</m></f>`,
      3,
    ],
    [
      "names in comments, CDATA, instructions and quoted values are not elements",
      `<d><!-- <p> --><![CDATA[<p>]]><?x <p>?><q v="/>p" w='a>b'/>${cells(2)}</d>`,
      1,
      undefined,
      `<d><!-- <p> --><![CDATA[<p>]]><?x <p>?><q v="/>p" w='a>b'/>${cells(1)}</d>`,
      2,
    ],
    [
      "prefixed names are their own",
      `<d xmlns:w="urn:w"><w:p/><w:p/><p/></d>`,
      0,
      undefined,
      `<d xmlns:w="urn:w"><w:p/><w:p/></d>`,
      1,
    ],
  ])("%s", (_, text, most, within, want, count) => {
    const cut = cutXmlElements(text, P, most, within);
    expect(cut.text).toBe(want);
    expect(cut.cut).toBe(want !== text);
    expect(cut.count).toBe(count);
    expect(new DOMParser().parseFromString(cut.text, "text/xml").getElementsByTagName("parsererror")).toHaveLength(0);
  });

  it.each([
    ["mismatched tags", `<d>${cells(3)}</e>`],
    ["an unended tag", `<d>${cells(3)}<p`],
    ["an unended comment", `<d>${cells(3)}<!-- `],
    ["a declaration past the prolog", `<d>${cells(3)}<!ENTITY a "b"></d>`],
    ["an unquoted less-than in a tag", `<d>${cells(3)}<p a=<b/></d>`],
  ])("leaves a text that does not scan whole: %s", (_, text) => {
    expect(cutXmlElements(text, P, 1)).toEqual({ text, cut: false, count: -1 });
  });

  it.each([
    ["an internal subset", `<!DOCTYPE d [<!ENTITY a "aaaa">]><d>${cells(5)}</d>`],
    ["a subset after a quoted '>'", `<!DOCTYPE d SYSTEM "x>y" [<!ENTITY a "<p/><p/>">]><d>${cells(5)}</d>`],
    ["a subset holding the counted names", `<!DOCTYPE d [<!-- <p/> --><!ENTITY a "<p/>">]><d>&a;${cells(5)}</d>`],
  ])("keeps declared entities where the XML door refuses them: %s", (_, text) => {
    const cut = cutXmlElements(text, P, 2);
    expect(cut.cut).toBe(true);
    expect(() => parseDocumentXml(cut.text)).toThrow("It declares entities of its own");
  });
});
