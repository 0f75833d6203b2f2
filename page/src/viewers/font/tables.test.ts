import fs from "node:fs";
import { zlibSync } from "fflate";
import { describe, expect, it } from "vitest";
import { FONT_TOO_LARGE, FONT_UNPACKED_BYTES, findFontTable, fontTitle, readFontFacts, unpacksPast } from "./tables";

// Fonts built here table by table, so each case holds exactly what it tests.
type NameRecord = [platform: number, encoding: number, language: number, id: number, text: string | Uint8Array];

const u16 = (n: number) => [(n >> 8) & 255, n & 255];
const u32 = (n: number) => [(n >>> 24) & 255, (n >> 16) & 255, (n >> 8) & 255, n & 255];
const tag = (t: string) => [...t].map((c) => c.charCodeAt(0));
const utf16be = (text: string) => [...text].flatMap((c) => u16(c.charCodeAt(0)));

// A version 1 maxp: 32 bytes, most of them zero, so it packs.
const maxp = (glyphs: number) => new Uint8Array([...u32(0x10000), ...u16(glyphs), ...new Array(26).fill(0)]);

function name(records: NameRecord[]): Uint8Array {
  const strings: number[] = [];
  const entries = records.flatMap(([platform, encoding, language, id, text]) => {
    const bytes = typeof text === "string" ? (platform === 1 ? tag(text) : utf16be(text)) : [...text];
    const at = strings.length;
    strings.push(...bytes);
    return [...u16(platform), ...u16(encoding), ...u16(language), ...u16(id), ...u16(bytes.length), ...u16(at)];
  });
  return new Uint8Array([...u16(0), ...u16(records.length), ...u16(6 + 12 * records.length), ...entries, ...strings]);
}

/** A TrueType file; `base` is where it starts inside a collection. */
function sfnt(tables: Record<string, Uint8Array>, base = 0): Uint8Array {
  const tags = Object.keys(tables);
  let at = base + 12 + 16 * tags.length;
  const records: number[] = [];
  const data: number[] = [];
  for (const t of tags) {
    records.push(...tag(t), ...u32(0), ...u32(at + data.length), ...u32(tables[t].length));
    data.push(...tables[t]);
    while (data.length % 4) data.push(0);
  }
  return new Uint8Array([...u32(0x10000), ...u16(tags.length), 0, 0, 0, 0, 0, 0, ...records, ...data]);
}

function woff(tables: Record<string, Uint8Array>, origLength: Record<string, number> = {}): Uint8Array {
  const tags = Object.keys(tables);
  let at = 44 + 20 * tags.length;
  const entries: number[] = [];
  const data: number[] = [];
  for (const t of tags) {
    // Packed only where that is smaller, as WOFF writers do.
    const zipped = zlibSync(tables[t]);
    const packed = zipped.length < tables[t].length ? zipped : tables[t];
    entries.push(
      ...tag(t),
      ...u32(at + data.length),
      ...u32(packed.length),
      ...u32(origLength[t] ?? tables[t].length),
      0,
      0,
      0,
      0,
    );
    data.push(...packed);
    while (data.length % 4) data.push(0);
  }
  const header = [...tag("wOFF"), ...u32(0x10000), ...u32(44 + entries.length + data.length), ...u16(tags.length)];
  return new Uint8Array([...header, ...new Array(44 - header.length).fill(0), ...entries, ...data]);
}

function collection(first: Record<string, Uint8Array>, second: Record<string, Uint8Array>): Uint8Array {
  const head = 12 + 8;
  const one = sfnt(first, head);
  const two = sfnt(second, head + one.length);
  return new Uint8Array([
    ...tag("ttcf"),
    ...u32(0x10000),
    ...u32(2),
    ...u32(head),
    ...u32(head + one.length),
    ...one,
    ...two,
  ]);
}

const plain = (family: string, style = "Regular"): NameRecord[] => [
  [3, 1, 0x409, 1, family],
  [3, 1, 0x409, 2, style],
];

describe("readFontFacts", () => {
  const named = sfnt({
    maxp: maxp(6),
    name: name([...plain("Fam"), [3, 1, 0x409, 5, "Version 1.5"], [3, 1, 0x409, 0, "(c) Ann"]]),
  });

  it.each<[string, Uint8Array, object]>([
    [
      "a TrueType font",
      named,
      { glyphs: 6, family: "Fam", style: "Regular", version: "Version 1.5", copyright: "(c) Ann" },
    ],
    [
      "typographic names beside the plain ones",
      sfnt({ name: name([...plain("Fam"), [3, 1, 0x409, 16, "Fam Typo"], [3, 1, 0x409, 17, "Semi"]]) }),
      { family: "Fam Typo", style: "Semi" },
    ],
    [
      "a Mac family, then a Windows one",
      sfnt({
        name: name([
          [1, 0, 0, 1, "Mac Fam"],
          [3, 1, 0x409, 1, "Win Fam"],
        ]),
      }),
      { family: "Win Fam" },
    ],
    [
      "two United States English records for one id",
      sfnt({
        name: name([
          [3, 1, 0x409, 1, "First"],
          [3, 1, 0x409, 1, "Second"],
        ]),
      }),
      { family: "First" },
    ],
    [
      "a Mac Roman family",
      sfnt({ name: name([[1, 0, 0, 1, new Uint8Array([0x43, 0x61, 0x66, 0x8e])]]) }),
      { family: "Café" },
    ],
    [
      "records of other platforms and languages",
      sfnt({
        name: name([
          [2, 0, 0, 1, "ISO"],
          [1, 0, 5, 1, "French Mac"],
          [0, 3, 0, 1, "Unicode"],
        ]),
      }),
      { family: "Unicode" },
    ],
    [
      "a WOFF font with packed tables",
      woff({ maxp: maxp(707), name: name([...plain("FontAwesome"), [3, 1, 0x409, 0, "Copyright ".repeat(9)]]) }),
      { glyphs: 707, family: "FontAwesome", style: "Regular", copyright: "Copyright ".repeat(9) },
    ],
    [
      "a WOFF font whose name declares 2 GB",
      woff({ maxp: maxp(9), name: name(plain("Big ".repeat(20))) }, { name: 2 ** 31 }),
      { glyphs: 9 },
    ],
    ["a WOFF 2 font", new Uint8Array([...tag("wOF2"), ...new Array(60).fill(0)]), {}],
    [
      "a collection",
      collection({ maxp: maxp(3), name: name(plain("One")) }, { maxp: maxp(4), name: name(plain("Two")) }),
      { glyphs: 3, family: "One", style: "Regular" },
    ],
    ["a font cut before its name table", named.subarray(0, named.length - 20), { glyphs: 6 }],
    ["five bytes", new TextEncoder().encode("hello"), {}],
  ])("%s", (_, bytes, facts) => {
    expect(readFontFacts(bytes)).toEqual(facts);
  });

  it("cuts a packed table at its declared length", () => {
    const longer = woff({ name: new Uint8Array(5000) }, { name: 100 });
    expect(findFontTable(longer, "name")).toHaveLength(100);
  });

  it("refuses a packed table over the unpack limit", () => {
    expect(() => findFontTable(woff({ name: name(plain("Fam ".repeat(20))) }), "name", 10)).toThrow(FONT_TOO_LARGE);
    expect(findFontTable(named, "glyf")).toBeNull();
  });

  it("tells a font that unpacks past the bound before anything is unpacked", () => {
    expect(unpacksPast(woff({ name: name(plain("Fam")), maxp: maxp(3) }))).toBe(false);
    expect(unpacksPast(woff({ name: new Uint8Array(64) }, { name: FONT_UNPACKED_BYTES + 1 }))).toBe(true);
    const many = woff(
      { aaaa: new Uint8Array(8), bbbb: new Uint8Array(8) },
      { aaaa: 40 * 1024 * 1024, bbbb: 40 * 1024 * 1024 },
    );
    expect(unpacksPast(many)).toBe(true);
    expect(unpacksPast(sfnt({ name: name(plain("Fam")) }))).toBe(false);
  });

  it.each([
    [
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      { glyphs: 6253, family: "DejaVu Sans", style: "Book", version: "Version 2.37" },
    ],
    [
      "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
      { glyphs: 855, family: "C059", style: "Roman", version: "Version 1.00" },
    ],
  ])("reads %s", (file, facts) => {
    if (!fs.existsSync(file)) return;
    expect(readFontFacts(new Uint8Array(fs.readFileSync(file)))).toMatchObject(facts);
  });
});

describe("fontTitle", () => {
  it.each([
    [{ family: "DejaVu Sans", style: "Book" }, "x.ttf", "DejaVu Sans Book"],
    [{ family: "Fam", style: "Regular" }, "x.ttf", "Fam"],
    [{ family: "Fam" }, "x.ttf", "Fam"],
    [{}, "a.b.ttf", "a.b"],
  ])("%j from %s is %s", (facts, file, title) => {
    expect(fontTitle(facts, file)).toBe(title);
  });
});
