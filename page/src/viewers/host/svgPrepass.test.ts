import { describe, expect, it } from "vitest";
import { EXPANSION_BUDGET, MAX_SVG_BYTES, prepareSvg, type SvgPrepared } from "./svgPrepass";

const bytes = (text: string) => new TextEncoder().encode(text);
const text = (prepared: SvgPrepared) => ("svg" in prepared ? new TextDecoder().decode(prepared.svg) : prepared);
const svg = (body: string) => `<svg xmlns="http://www.w3.org/2000/svg">${body}</svg>`;

/** levels of ten references each over "lol". */
function laughs(levels: number, base = "lol") {
  const declared = Array.from({ length: levels }, (_, i) => `<!ENTITY l${i + 1} "${`&l${i};`.repeat(10)}">`);
  return `<?xml version="1.0"?>\n<!DOCTYPE svg [\n<!ENTITY l0 "${base}">\n${declared.join("\n")}\n]>\n${svg(`<text>&l${levels};</text>`)}`;
}

describe("prepareSvg", () => {
  it.each([
    ["a plain SVG", svg('<rect width="4" height="4"/>')],
    [
      "a DOCTYPE without a subset",
      `<?xml version="1.0"?><!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "svg11.dtd">${svg("&amp;")}`,
    ],
    ["a subset-like text after the root", `${svg("<!-- <!DOCTYPE x [ <!ENTITY a 'b'> ]> -->")}`],
  ])("keeps %s byte for byte", (_, source) => {
    const input = bytes(source);
    const prepared = prepareSvg(input);
    expect("svg" in prepared && prepared.svg).toBe(input);
  });

  it.each([
    ["one entity", `<!DOCTYPE svg [<!ENTITY w "40">]>${svg('<rect width="&w;"/>')}`, svg('<rect width="40"/>')],
    ["nested entities within the budget", laughs(3), "\n" + svg(`<text>${"lol".repeat(1000)}</text>`)],
    [
      "markup in an entity, and character references",
      `<!DOCTYPE svg [<!ENTITY r "<rect id='&#x41;&#66;'/>"><!ENTITY two '&r;&r;'>]>${svg("&two;")}`,
      svg("<rect id='AB'/><rect id='AB'/>"),
    ],
    [
      "predefined and undeclared references, comments and CDATA left alone",
      `<!DOCTYPE svg [<!ENTITY a "x"><!ATTLIST svg v CDATA "1">]>${svg("&lt;&amp;&#65;&b;<!-- &a; --><![CDATA[&a;]]>&a;")}`,
      svg("&lt;&amp;&#65;&b;<!-- &a; --><![CDATA[&a;]]>x"),
    ],
    ["the first of two declarations", `<!DOCTYPE svg [<!ENTITY a "1"><!ENTITY a "2">]>${svg("&a;")}`, svg("1")],
  ])("expands %s and drops the DOCTYPE", (_, source, expected) => {
    expect(text(prepareSvg(bytes(source)))).toBe(expected);
  });

  it("decodes a declared encoding and writes UTF-8", () => {
    const latin = Uint8Array.from(
      `<?xml version="1.0" encoding="ISO-8859-1"?><!DOCTYPE svg [<!ENTITY e "\xe9">]>${svg("&e;\xe8")}`,
      (c) => c.charCodeAt(0),
    );
    expect(text(prepareSvg(latin))).toBe(svg("éè"));
  });

  it.each([
    ["nine levels of ten references", laughs(9), "expansion"],
    ["empty entities referenced a billion times", laughs(9, ""), "expansion"],
    [
      "a little over the character budget",
      `<!DOCTYPE svg [<!ENTITY a "${"x".repeat(EXPANSION_BUDGET / 4)}">]>${svg("&a;".repeat(5))}`,
      "expansion",
    ],
    [
      "an entity that refers to itself",
      `<!DOCTYPE svg [<!ENTITY a "x&b;"><!ENTITY b "&a;">]>${svg("&a;")}`,
      "expansion",
    ],
    ["a SYSTEM entity", `<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]>${svg("&x;")}`, "external"],
    [
      "a PUBLIC entity",
      `<!DOCTYPE svg [<!ENTITY x PUBLIC "-//A//B" "http://example.invalid/x">]>${svg("&x;")}`,
      "external",
    ],
    ["a parameter entity", `<!DOCTYPE svg [<!ENTITY % p "<!ENTITY a 'b'>"> %p;]>${svg("&a;")}`, "external"],
    ["a file over the size limit", svg(" ".repeat(MAX_SVG_BYTES)), "size"],
  ])("refuses %s", (_, source, reason) => {
    expect(prepareSvg(bytes(source))).toEqual({ refused: reason });
  });

  it("reads a document of many tags and one late reference in one pass", () => {
    const tags = "<g/>".repeat(500_000);
    const source = `<!DOCTYPE svg [<!ENTITY a "x">]>${svg(`${tags}&a;`)}`;
    // Searching afresh from every tag would not finish here.
    expect(text(prepareSvg(bytes(source)))).toBe(svg(`${tags}x`));
  });

  it("expands up to the budget: references a plain document could hold", () => {
    const source = `<!DOCTYPE svg [<!ENTITY a "${"x".repeat(1000)}">]>${svg("&a;".repeat(1000))}`;
    expect(text(prepareSvg(bytes(source)))).toBe(svg("x".repeat(1_000_000)));
  });
});

/** The text in a two-byte encoding, without a byte-order mark. */
function utf16(source: string, bigEndian: boolean): Uint8Array {
  const out = new Uint8Array(source.length * 2);
  for (let i = 0; i < source.length; i++) {
    const code = source.charCodeAt(i);
    out[bigEndian ? 2 * i + 1 : 2 * i] = code & 0xff;
    out[bigEndian ? 2 * i : 2 * i + 1] = code >> 8;
  }
  return out;
}

describe("prepareSvg reads the bytes as the web view will", () => {
  const bomb = laughs(9);
  it.each([
    ["UTF-16 LE without a mark", utf16(bomb, false)],
    ["UTF-16 BE without a mark", utf16(bomb, true)],
    ["UTF-16 LE with a mark", Uint8Array.of(0xff, 0xfe, ...utf16(bomb, false))],
    ["UTF-8 labelled UTF-16", bytes(bomb.replace('<?xml version="1.0"?>', '<?xml version="1.0" encoding="UTF-16"?>'))],
    [
      "UTF-8 labelled UTF-16LE",
      bytes(bomb.replace('<?xml version="1.0"?>', "<?xml version='1.0' encoding='utf-16le'?>")),
    ],
  ])("refuses a bomb in %s", (_, input) => {
    expect(prepareSvg(input)).toEqual({ refused: "expansion" });
  });

  it.each([
    ["UTF-16 LE", utf16(`<?xml version="1.0" encoding="UTF-16"?>${svg("é")}`, false)],
    ["UTF-16 BE", utf16(svg("é"), true)],
    ["UTF-8 labelled UTF-16", bytes(`<?xml version="1.0" encoding="UTF-16"?>${svg("é")}`)],
  ])("writes a plain SVG in %s as the UTF-8 text it judged, without the label", (_, input) => {
    expect(text(prepareSvg(input))).toBe(svg("é"));
  });
});
