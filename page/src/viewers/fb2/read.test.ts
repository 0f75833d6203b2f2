import { afterEach, describe, expect, it, vi } from "vitest";
import { keptHref } from "./links";
import { bookOutline } from "./outline";
import { readFb2 } from "./read";

const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

function book(declaration: string, body = "") {
  return `<?xml version="1.0" ${declaration}?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<description><title-info>
  <author><first-name>Анна</first-name> <middle-name> </middle-name><last-name>Петрова</last-name></author>
  <author><nickname>  </nickname></author>
  <book-title>Пробная
    книга</book-title>
  <annotation><p>Не считается.</p></annotation>
  <coverpage><image l:href="#cover.png"/></coverpage>
</title-info></description>
<body>
  <title><p>Пробная книга</p></title>
  <section>
    <title><p>Глава первая</p><p>Начало</p></title>
    <p>Один <emphasis>два</emphasis>три<a l:href="#n1" type="note">1</a>.</p>
    <p><image l:href="#pic.bmp"/><a l:href="https://example.org/x">web</a> <a l:href="javascript:alert(1)">js</a></p>
    <section><section><section>
      <title><p>Глубоко</p></title>
    </section></section></section>
  </section>
  ${body}
</body>
<body name="notes">
  <title><p>Примечания</p></title>
  <section id="n1"><title><p>1</p></title><p>Сноска.</p></section>
</body>
<binary id="cover.png" content-type="image/PNG">${PNG.slice(0, 20)}
  ${PNG.slice(20)}</binary>
<binary id="pic.bmp" content-type="image/bmp">Qk0=</binary>
</FictionBook>`;
}

// windows-1251 for the letters these books use.
function cp1251(text: string): Uint8Array {
  return new Uint8Array(
    [...text].map((c) => {
      const code = c.charCodeAt(0);
      if (code >= 0x410 && code <= 0x44f) return code - 0x410 + 0xc0;
      if (code > 0x7f) throw new Error(`no cp1251 byte for ${c}`);
      return code;
    }),
  );
}

const utf8 = (text: string) => new TextEncoder().encode(text);

function utf16le(text: string): Uint8Array {
  const out = new Uint8Array(2 + text.length * 2);
  out.set([0xff, 0xfe]);
  for (let i = 0; i < text.length; i++) out.set([text.charCodeAt(i) & 255, text.charCodeAt(i) >> 8], 2 + 2 * i);
  return out;
}

const pageOf = (bytes: Uint8Array) => {
  const read = readFb2(bytes);
  const div = document.createElement("div");
  div.append(read.page);
  return { read, div };
};

afterEach(() => vi.restoreAllMocks());

describe("readFb2", () => {
  it("reads a windows-1251 book: title, authors, cover, headings, notes and words", () => {
    const { read, div } = pageOf(cp1251(book('encoding="windows-1251"')));
    expect(read.title).toBe("Пробная книга");
    expect(read.authors).toEqual(["Анна Петрова"]);
    const first = div.firstElementChild as HTMLImageElement;
    expect(first.className).toBe("fb2-cover");
    expect(first.src).toBe(`data:image/png;base64,${PNG}`);
    expect(div.querySelectorAll("img")).toHaveLength(1);
    expect([...div.querySelectorAll("h1, h2, h3, h4, h5")].map((h) => [h.tagName, h.id])).toEqual([
      ["H1", "fb2-heading-0"],
      ["H2", "fb2-heading-1"],
      ["H5", "fb2-heading-2"],
      ["H1", "fb2-heading-3"],
      ["H2", "fb2-heading-4"],
    ]);
    expect(div.querySelector("h2")?.innerHTML).toBe("Глава первая<br>Начало");
    expect(div.querySelector("sup > a")?.getAttribute("href")).toBe("#n1");
    expect(div.querySelector(".fb2-notes section#n1")).not.toBeNull();
    expect([...div.querySelectorAll("a")].map((a) => a.getAttribute("href"))).toEqual([
      "#n1",
      "https://example.org/x",
      null,
    ]);
    // Titles 2 + 3 + 1, paragraphs 5 + 3 ("web", "js", and the " " between counts none), notes 1 + 1 + 1.
    expect(read.words).toBe(2 + 3 + 1 + 5 + 2 + 1 + 1 + 1);
  });

  it("reads a book whose declared encoding is unknown as UTF-8, without the declaration's encoding", () => {
    const parse = vi.spyOn(DOMParser.prototype, "parseFromString");
    expect(readFb2(utf8(book('encoding="x-unknown-enc"'))).title).toBe("Пробная книга");
    expect(parse.mock.calls[0][0]).toMatch(/^<\?xml version="1.0"\s*\?>/);
  });

  it("reads a UTF-16 book by its byte-order mark", () => {
    const copy = readFb2(utf8(book("")));
    const read = readFb2(utf16le(book('encoding="utf-16"')));
    expect([read.title, read.words]).toEqual([copy.title, copy.words]);
  });

  it.each([
    ["damaged XML", '<FictionBook xmlns="x"><body><p>open</body></FictionBook>', "This book's XML is damaged."],
    ["another root", "<html><body/></html>", "This is not a FictionBook file."],
  ])("refuses %s", (_, text, message) => {
    expect(() => readFb2(utf8(text))).toThrow(message);
  });
});

describe("bookOutline", () => {
  it("lists h1 to h4 outside the notes, levelled from the shallowest", () => {
    const { div } = pageOf(utf8(book("", "<section><title/></section>")));
    expect(bookOutline(div)).toEqual([
      { title: "Пробная книга", depth: 0, target: "fb2-heading-0" },
      { title: "Глава первая Начало", depth: 1, target: "fb2-heading-1" },
      { title: "Untitled", depth: 1, target: "fb2-heading-3" },
    ]);
  });
});

describe("keptHref", () => {
  it.each([
    ["#n1", true],
    ["http://x", true],
    ["HTTPS://x", true],
    ["mailto:a@b", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["data:text/html,x", false],
    ["chapter2.html", false],
  ])("%s kept: %s", (href, kept) => {
    expect(keptHref(href)).toBe(kept ? href : null);
  });
});
