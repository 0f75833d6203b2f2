import { describe, expect, it } from "vitest";
import { checkPackageXml, parseDocumentXml, XmlRefused } from "./xml";

const bomb = `<!DOCTYPE r [<!ENTITY a "lol"><!ENTITY b "&a;&a;&a;&a;">]><r>&b;</r>`;
const encoder = new TextEncoder();

describe("the XML door", () => {
  it("parses checked XML and refuses entity declarations before any parse", () => {
    expect(parseDocumentXml("<r><s/></r>").documentElement.localName).toBe("r");
    expect(() => parseDocumentXml(bomb)).toThrow(XmlRefused);
  });

  it.each([
    ["a part with any name", [["word/x.bin", encoder.encode(bomb)]], true],
    ["a part after space", [["a.xml", encoder.encode(`\n  ${bomb}`)]], true],
    ["a part after a mark", [["a.xml", Uint8Array.of(0xef, 0xbb, 0xbf, ...encoder.encode(bomb))]], true],
    [
      "plain parts and pictures",
      [
        ["a.xml", encoder.encode("<r/>")],
        ["b.png", Uint8Array.of(0x89, 0x50, 0x4e, 0x47)],
      ],
      false,
    ],
  ] as [string, [string, Uint8Array][], boolean][])(
    "checks every package member that may be XML: %s",
    (_, files, refused) => {
      const check = () => checkPackageXml(files);
      if (refused) expect(check).toThrow(XmlRefused);
      else expect(check).not.toThrow();
    },
  );
});
