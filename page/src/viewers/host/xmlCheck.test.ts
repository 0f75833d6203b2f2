import { describe, expect, it } from "vitest";
import { checkXml, declaresXmlEntities, xmlBytesDeclareEntities, XmlRefused } from "./xmlCheck";

const laughs = `<!DOCTYPE r [<!ENTITY a "lol"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><r>&b;</r>`;

function utf16(source: string, bigEndian: boolean): Uint8Array {
  const out = new Uint8Array(source.length * 2);
  for (let i = 0; i < source.length; i++) {
    out[bigEndian ? 2 * i + 1 : 2 * i] = source.charCodeAt(i) & 0xff;
    out[bigEndian ? 2 * i : 2 * i + 1] = source.charCodeAt(i) >> 8;
  }
  return out;
}

describe("the XML entity check", () => {
  it.each([
    ["an internal subset with entities", laughs],
    ["entities after a declaration, comments and instructions", `<?xml version="1.0"?><!-- a --><?pi x?>\n${laughs}`],
    ['a ">" inside a quoted SYSTEM identifier', `<!DOCTYPE mxfile SYSTEM "a>b" [<!ENTITY a "x">]><mxfile>&a;</mxfile>`],
    ['a ">" and "[" inside quoted PUBLIC identifiers', `<!DOCTYPE r PUBLIC '-//A>[//B' "c]>d" [<!ENTITY a "x">]><r/>`],
    ["a parameter entity", `<!DOCTYPE r [<!ENTITY % p "x">]><r/>`],
    ["an entity after a comment holding a bracket", `<!DOCTYPE r [<!-- ] --><!ENTITY a "x">]><r/>`],
    ["a mark before the DOCTYPE", `\uFEFF${laughs}`],
  ])("refuses %s", (_, text) => {
    expect(declaresXmlEntities(text)).toBe(true);
    expect(() => checkXml(text)).toThrow(XmlRefused);
  });

  it.each([
    ["plain XML", `<?xml version="1.0"?><r a="&lt;!ENTITY">&amp;</r>`],
    ["a DOCTYPE without a subset", `<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "xhtml11.dtd"><html/>`],
    ["a subset of element declarations only", `<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r v CDATA "<!ENTITY">]><r/>`],
    ["an entity declaration inside a comment of the subset", `<!DOCTYPE r [<!-- <!ENTITY a "x"> -->]><r/>`],
    ["a DOCTYPE-like text after the root", `<r><![CDATA[<!DOCTYPE r [<!ENTITY a "x">]>]]></r>`],
  ])("passes %s unchanged", (_, text) => {
    expect(checkXml(text)).toBe(text);
  });

  const encoder = new TextEncoder();
  it.each([
    ["UTF-8", encoder.encode(laughs), true],
    ["UTF-16 LE without a mark", utf16(laughs, false), true],
    ["UTF-16 BE without a mark", utf16(laughs, true), true],
    ["UTF-8 labelled UTF-16", encoder.encode(`<?xml version="1.0" encoding="UTF-16"?>${laughs}`), true],
    ["a prolog longer than the head read first", encoder.encode(`<!--${" ".repeat(70_000)}-->${laughs}`), true],
    ["a long subset", encoder.encode(`<!DOCTYPE r [${"<!-- -->".repeat(10_000)}<!ENTITY a "x">]><r/>`), true],
    ["a long plain document", encoder.encode(`<r>${"<!ENTITY>".repeat(10_000)}</r>`), false],
    ["UTF-16 plain XML", utf16(`<?xml version="1.0"?><r/>`, false), false],
  ])("reads bytes in %s as the engine will", (_, bytes, declares) => {
    expect(xmlBytesDeclareEntities(bytes)).toBe(declares);
  });
});
