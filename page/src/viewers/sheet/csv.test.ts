import { describe, expect, it } from "vitest";
import { cellText, type SheetTable } from "../host/sheet/table";
import { CsvSink, detectDelimiter, looksNumeric, parseDelimited, readCsv } from "./csv";

const bytes = (...parts: Array<number[] | string>) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === "string" ? [...Buffer.from(p, "utf8")] : p)));

const firstRow = (t: SheetTable) => Array.from({ length: t.rowStart[1] - t.rowStart[0] }, (_, c) => cellText(t, 0, c));

describe("decoding", () => {
  const utf16le = [...Buffer.from("\ufeffa,é\n", "utf16le")];
  const utf16be = [0xfe, 0xff, ...[...Buffer.from("a,é\n", "utf16le")].map((_, i, a) => a[i ^ 1])];
  it.each([
    ["UTF-16 little-endian with its mark", bytes(utf16le), ["a", "é"]],
    ["UTF-16 big-endian with its mark", bytes(utf16be), ["a", "é"]],
    ["UTF-8 with a mark and sep=", bytes([0xef, 0xbb, 0xbf], "sep=;\na;é\n"), ["a", "é"]],
    ["Windows-1252", bytes([0x61, 0x2c, 0xe9, 0x0a]), ["a", "é"]],
    ["UTF-8 with one stray byte", bytes("a,b\nc,d", [0xe9]), ["a", "b"]],
  ])("%s", (_, data, expected) => {
    expect(firstRow(readCsv(data, "csv"))).toEqual(expected);
  });

  it("reads a whole file as Windows-1252 when one byte is not UTF-8", () => {
    const t = readCsv(bytes("é,b\nc,d", [0xe9]), "csv");
    // "é" in UTF-8 is two bytes, each its own Windows-1252 character.
    expect(cellText(t, 0, 0)).toBe("Ã©");
    expect(cellText(t, 1, 1)).toBe("dé");
  });
});

describe("detectDelimiter", () => {
  const lines = (line: string, n: number) => Array(n).fill(line).join("\n") + "\n";
  it.each([
    ["three commas beat two semicolons", lines("a,b,c,d", 10) + "x;y;z\n", "csv", ","],
    ["a tie keeps the earlier candidate", lines("a,b;c", 5), "csv", ","],
    ["tsv without candidates is tab", "abc\ndef\n", "tsv", "\t"],
    ["csv without candidates is comma", "abc\ndef\n", "csv", ","],
    ["tab first for tab files", lines("a\tb,c", 3), "tab", "\t"],
    ["CR-only lines close too", Array(7000).fill("ab;cd;ef").join("\r"), "csv", ";"],
    ["separators inside quotes do not count", lines('"a,b,c";d', 4), "csv", ";"],
    ["the unfinished last line of the whole text counts", "a|b|c", "csv", "|"],
    [
      "comment lines with commas do not outvote a tab file's tabs",
      '# a, b, c, d, e\n#\n# f, g "h\n'.repeat(10) +
        "AD\t+4230+00131\tEurope/Andorra\nAE,OM,RE\t+2518+05518\tAsia/Dubai\n",
      "tab",
      "\t",
    ],
    ["comment lines do not count in other files either", "# a;b;c;d\n".repeat(20) + lines("a,b", 2), "csv", ","],
  ])("%s", (_, text, ext, expected) => {
    expect(detectDelimiter(text, ext)).toBe(expected);
  });

  it("honours sep= and drops its line", () => {
    const t = readCsv(bytes("sep=;\na;b\n1;2\n"), "csv");
    expect(t.rows).toBe(2);
    expect(t.cols).toBe(2);
    expect(firstRow(t)).toEqual(["a", "b"]);
  });
});

describe("parseDelimited", () => {
  function rows(text: string, d = ",") {
    const out: string[][] = [];
    let row: string[] = [];
    parseDelimited(
      text,
      d,
      (f) => row.push(f),
      () => {
        out.push(row);
        row = [];
      },
    );
    return out;
  }
  it.each([
    ["a quoted line feed", 'a,"b\nc",d\n', [["a", "b\nc", "d"]]],
    ["doubled quotes", '"say ""hi""",x', [['say "hi"', "x"]]],
    ["text after the closing quote", '"ab"cd,e', [["abcd", "e"]]],
    ["CR LF and the end", "a,b,c\r\n", [["a", "b", "c"]]],
    ["a final delimiter", "a,b,", [["a", "b", ""]]],
    ["CR only", "a\rb\rc", [["a"], ["b"], ["c"]]],
    ["mixed endings", "a\r\nb\nc\rd", [["a"], ["b"], ["c"], ["d"]]],
    ["an unclosed quote takes the rest", 'a,"b,c\nd', [["a", "b,c\nd"]]],
    ["empty text", "", []],
    ["a final line feed adds no row", "a\n\nb\n", [["a"], [""], ["b"]]],
  ])("%s", (_, text, expected) => {
    expect(rows(text)).toEqual(expected);
  });

  it("keeps trailing empty fields out of the table", () => {
    const t = readCsv(bytes("a,b,\nc,,\n"), "csv");
    expect([...t.rowStart]).toEqual([0, 2, 3]);
    expect(t.header).toBe(true);
  });
});

const numericCases: Array<[string, boolean]> = [
  ["1,234.56", true],
  ["(12)", true],
  ["3.5e-2", true],
  ["45%", true],
  ["€12", true],
  ["2024-05-01", true],
  ["2024-05-01T10:20:30Z", true],
  ["9:30", true],
  ["1.234,56", true],
  ["12 €", true],
  [".5", true],
  ["1.2.3", true],
  ["9:30:15", true],
  ["2024-05-01 10:20+02:00", true],
  ["2024-05-01 10:20\u221202:00", true],
  ["E1", true],
  ["(5", true],
  ["1-2-3", true],
  [" 42 ", true],
  ["1".repeat(40), true],
  ["12abc", false],
  ["1-2-3-4", false],
  ["1.", false],
  ["1".repeat(41), false],
  ["0x1F", false],
  ["", false],
  ["abc", false],
  ["\u0661\u0662", false],
  ["-3", true],
  ["£5", true],
  ["X7", false],
  ["Name 7", false],
  [".", false],
  ["1.5%", true],
  [".5%", true],
  ["5.%", false],
  ["%", false],
  ["1.2.3%", false],
  ["2024-5-01", true],
  ["20245-05-01", false],
  ["2024-05-0x", false],
];

describe("looksNumeric", () => {
  it.each(numericCases)("%s → %s", (text, expected) => {
    expect(looksNumeric(text)).toBe(expected);
  });

  it("gives each field of a file the same kind", () => {
    const line = numericCases.map(([text]) => '"' + text.replace(/"/g, '""') + '"').join(",");
    const t = readCsv(bytes("h\n" + line + "\n"), "csv");
    expect([...t.kind.subarray(t.rowStart[1])].map(Boolean)).toEqual(numericCases.map(([, n]) => n));
  });
});

describe("reading in parts", () => {
  const all = (t: SheetTable) =>
    Array.from({ length: t.rows }, (_, r) =>
      Array.from({ length: t.rowStart[r + 1] - t.rowStart[r] }, (_, c) => [
        cellText(t, r, c),
        t.kind[t.rowStart[r] + c],
      ]),
    );
  /** The sheet of data cut into parts of `size` bytes, and the heads it showed. */
  function inParts(data: Uint8Array, size: number) {
    const heads: SheetTable[] = [];
    const sink = new CsvSink("csv", (h) => heads.push(h));
    sink.begin(data.length);
    for (let i = 0; i < data.length; i += size) sink.part(data.subarray(i, i + size));
    return { table: sink.finish(), heads };
  }
  const long = (line: string) => line.repeat(Math.ceil(70000 / line.length));
  it.each([
    ["quotes, doubled quotes and line ends in quotes", long('1,"a ""b"" c","x\r\ny",2024-05-01,"",45%\r\n')],
    ["CR-only lines", long("a;b;3\r")],
    ["sep= and UTF-8 past one byte", "sep=|\n" + long("é|ü€|😀 1|\n")],
    ["an unclosed quote to the end", long("a,b\n") + '"open,' + long("x\n")],
    ["one stray byte late in the file", long("é,b\n") + "\xe9"],
  ])("gives the same sheet as the whole for %s", (_, text) => {
    const data = text.endsWith("\xe9") ? bytes(text.slice(0, -1), [0xe9]) : bytes(text);
    const whole = all(readCsv(data, "csv"));
    for (const size of [1, 7, 4096, 65536]) expect(all(inParts(data, size).table)).toEqual(whole);
  });

  it("reads UTF-16 in parts that split its units", () => {
    const data = bytes([...Buffer.from("\ufeff" + long("a,é\n"), "utf16le")]);
    expect(all(inParts(data, 3).table)).toEqual(all(readCsv(data, "csv")));
  });

  it("shows the rows of the first part once, and no head for a file of one part", () => {
    const data = bytes(long("a,b\n").repeat(2));
    const { table, heads } = inParts(data, 70000);
    expect(heads).toHaveLength(1);
    // A row that ends at the part's end waits for the next: its end may be CR LF.
    expect(heads[0].rows).toBe(17499);
    expect(cellText(heads[0], 17498, 1)).toBe("b");
    expect(table.rows).toBe(35000);
    expect(inParts(data, data.length).heads).toHaveLength(0);
  });
});
