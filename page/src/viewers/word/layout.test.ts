import { zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { renderDocx } from "./render";

const enc = new TextEncoder();
const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';

function docx(body: string, styles?: string): ArrayBuffer {
  const files: Record<string, Uint8Array> = {
    "[Content_Types].xml": enc.encode(
      '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
    ),
    "_rels/.rels": enc.encode(
      '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
    ),
    "word/document.xml": enc.encode(`<?xml version="1.0"?><w:document ${W}><w:body>${body}</w:body></w:document>`),
  };
  if (styles) {
    files["word/styles.xml"] = enc.encode(`<?xml version="1.0"?><w:styles ${W}>${styles}</w:styles>`);
    files["word/_rels/document.xml.rels"] = enc.encode(
      '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>',
    );
  }
  return zipSync(files).buffer as ArrayBuffer;
}

const para = "<w:p><w:r><w:t>Text</w:t></w:r></w:p>";

async function sections(body: string) {
  const nodes = await renderDocx(docx(body));
  const holder = document.createElement("div");
  holder.append(...nodes);
  return [...holder.querySelectorAll<HTMLElement>("section.docx")].map((s) => ({
    width: s.style.width,
    height: s.style.minHeight,
    left: s.style.paddingLeft,
    top: s.style.paddingTop,
  }));
}

const letter = { width: "612pt", height: "792pt", left: "72pt", top: "72pt" };

describe("Word page defaults", () => {
  it.each([
    ["an empty sectPr", `${para}<w:sectPr/>`, [letter]],
    ["no sectPr", para, [letter]],
    [
      "a size without margins",
      `${para}<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>`,
      [{ ...letter, width: "595.3pt", height: "841.9pt" }],
    ],
    [
      "margins without a size",
      `${para}<w:sectPr><w:pgMar w:top="720" w:right="720" w:bottom="720" w:left="2880"/></w:sectPr>`,
      [{ ...letter, left: "144pt", top: "36pt" }],
    ],
    [
      "a bare section ending in a paragraph before a full one",
      `<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>One</w:t></w:r></w:p>${para}<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800"/></w:sectPr>`,
      [letter, { ...letter, left: "90pt" }],
    ],
  ])("%s", async (_, body, expected) => {
    expect(await sections(body)).toEqual(expected);
  });
});

describe("Word character styles", () => {
  it("keep their colour inside a paragraph style whose runs are black", async () => {
    const styles =
      '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:rPr><w:color w:val="auto"/><w:sz w:val="32"/></w:rPr></w:style>' +
      '<w:style w:type="character" w:styleId="StrongEmphasis"><w:name w:val="Strong Emphasis"/><w:rPr><w:b/><w:color w:val="0000FF"/></w:rPr></w:style>';
    const body =
      '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:rStyle w:val="StrongEmphasis"/></w:rPr><w:t>Blue</w:t></w:r><w:r><w:t>Black</w:t></w:r><w:r><w:rPr><w:rStyle w:val="StrongEmphasis"/><w:color w:val="FF0000"/></w:rPr><w:t>Red</w:t></w:r></w:p>';
    const nodes = await renderDocx(docx(body, styles));
    const holder = document.createElement("div");
    holder.append(...nodes);
    document.body.append(holder);
    try {
      const colours = [...holder.querySelectorAll("p span")].map((s) => [s.textContent, getComputedStyle(s).color]);
      expect(colours).toEqual([
        ["Blue", "rgb(0, 0, 255)"],
        ["Black", "rgb(0, 0, 0)"],
        ["Red", "rgb(255, 0, 0)"],
      ]);
    } finally {
      holder.remove();
    }
  });
});

describe("a long Word document", () => {
  it("is built up to the paragraph limit, with a sentence for the rest", async () => {
    const body = Array.from({ length: 12 }, (_, i) => `<w:p><w:r><w:t>P${i}</w:t></w:r></w:p>`).join("");
    const holder = document.createElement("div");
    holder.append(...(await renderDocx(docx(body), 5)));
    expect([...holder.querySelectorAll("section.docx p")].map((p) => p.textContent)).toEqual([
      "P0",
      "P1",
      "P2",
      "P3",
      "P4",
    ]);
    expect(holder.querySelector(".docx-wrapper > .paged-rest")?.textContent).toBe(
      "Only the first 5 paragraphs of this document are shown.",
    );
    holder.replaceChildren(...(await renderDocx(docx(body), 12)));
    expect(holder.querySelector(".paged-rest")).toBeNull();
  });
});
