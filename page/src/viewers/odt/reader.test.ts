import { zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { readOdt, renderOdtHtml } from "./reader";

const NS =
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"';

const enc = new TextEncoder();

function pkg(body: string, options: { styles?: string; automatic?: string; files?: Record<string, Uint8Array> } = {}) {
  const content = `<?xml version="1.0"?><office:document-content ${NS}><office:automatic-styles>${options.automatic ?? ""}</office:automatic-styles><office:body><office:text>${body}</office:text></office:body></office:document-content>`;
  const files: Record<string, Uint8Array> = {
    mimetype: enc.encode("application/vnd.oasis.opendocument.text"),
    "content.xml": enc.encode(content),
    "META-INF/manifest.xml": enc.encode("<manifest/>"),
    ...options.files,
  };
  if (options.styles)
    files["styles.xml"] = enc.encode(
      `<?xml version="1.0"?><office:document-styles ${NS}>${options.styles}</office:document-styles>`,
    );
  return zipSync(files);
}

function html(body: string, options?: Parameters<typeof pkg>[1]) {
  const odt = readOdt(pkg(body, options));
  const root = document.createElement("div");
  root.innerHTML = renderOdtHtml(odt.body);
  return { odt, root };
}

const master = (layout: string, header = "") =>
  `<office:automatic-styles><style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-weight="bold"/></style:style><style:page-layout style:name="Mpm1"><style:page-layout-properties ${layout}/></style:page-layout></office:automatic-styles><office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Mpm1">${header}</style:master-page></office:master-styles>`;

describe("readOdt", () => {
  it.each([
    ["no styles.xml", undefined, undefined],
    [
      "LibreOffice's layout",
      master(
        'fo:page-width="8.2681in" fo:page-height="11.6929in" fo:margin-top="0.7874in" fo:margin-bottom="0.7874in" fo:margin-left="0.7874in" fo:margin-right="0.7874in"',
      ),
      { width: "8.2681in", height: "11.6929in", marginTop: "0.7874in", marginRight: "0.7874in" },
    ],
    ["a width that is not a length", master('fo:page-width="21cm;position:fixed"'), { width: undefined }],
  ])("page layout: %s", (_, styles, layout) => {
    const odt = readOdt(pkg("<text:p>x</text:p>", { styles }));
    if (layout === undefined) expect(odt.pageLayout).toBeUndefined();
    else expect(odt.pageLayout).toMatchObject(layout);
  });

  it("resolves header styles in styles.xml and body styles in content.xml", () => {
    const styles = master(
      "",
      '<style:header><text:p text:style-name="P1">Head</text:p></style:header><style:footer style:display="false"><text:p>Hidden</text:p></style:footer>',
    );
    const automatic =
      '<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-style="italic"/></style:style>';
    const odt = readOdt(pkg('<text:p text:style-name="P1">Body</text:p>', { styles, automatic }));
    const [head] = odt.header as HTMLElement[];
    const [body] = odt.body as HTMLElement[];
    expect(head.style.fontWeight).toBe("bold");
    expect(head.style.fontStyle).toBe("");
    expect(body.style.fontStyle).toBe("italic");
    expect(body.style.fontWeight).toBe("");
    expect(odt.footer).toHaveLength(0);
  });

  it("leaves out tracked deletions, comments, forms and page breaks", () => {
    const { root } = html(
      '<text:tracked-changes><text:changed-region text:id="c1"><text:deletion><text:p>DELETEDTEXT</text:p></text:deletion></text:changed-region></text:tracked-changes><office:forms><form/></office:forms><text:p>Keep <text:change text:change-id="c1"/><office:annotation><text:p>COMMENTTEXT</text:p></office:annotation>this<text:soft-page-break/> end.<draw:control draw:control="x"/></text:p>',
    );
    expect(root.textContent).toBe("Keep this end.");
  });

  it("keeps spaces, tabs and empty paragraphs", () => {
    const { root } = html('<text:p>a<text:s text:c="3"/>b<text:tab/>c</text:p><text:p/>');
    const [first, empty] = root.querySelectorAll("p");
    expect(first.textContent).toBe("a   b\tc");
    expect(first.querySelector("span")!.style.whiteSpace).toBe("pre-wrap");
    expect(empty.childNodes).toHaveLength(0);
  });

  it("nests lists by their level styles, with an unmarked header", () => {
    const automatic =
      '<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1"/><text:list-level-style-number text:level="2" text:start-value="3"/></text:list-style>';
    const { root } = html(
      '<text:list text:style-name="L1"><text:list-header><text:p>Head</text:p></text:list-header><text:list-item><text:p>a</text:p><text:list><text:list-item><text:p>b</text:p></text:list-item></text:list></text:list-item></text:list>',
      { automatic },
    );
    const inner = root.querySelector("ul > li > ol")!;
    expect(inner.getAttribute("start")).toBe("3");
    expect(root.querySelector<HTMLElement>("ul > li")!.style.listStyle).toBe("none");
  });

  it("draws tables with spans, without covered cells, nested ones nested, repeats capped", () => {
    const { root } = html(
      '<table:table><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/></table:table-row><table:table-rows><table:table-row table:number-rows-repeated="1000000000"><table:table-cell><table:table><table:table-row><table:table-cell><text:p>in</text:p></table:table-cell></table:table-row></table:table></table:table-cell><table:table-cell/></table:table-row></table:table-rows></table:table>',
    );
    const outer = root.querySelector("table")!;
    const rows = outer.querySelectorAll(":scope > tbody > tr");
    expect(rows[0].querySelectorAll("td")).toHaveLength(1);
    expect((rows[0].firstElementChild as HTMLTableCellElement).colSpan).toBe(2);
    expect(rows.length).toBe(1001);
    expect(rows[1].querySelector("td > table td")?.textContent).toBe("in");
  });

  it.each([
    ["margins", 'style:width="17cm" table:align="margins"', { width: "100%", margin: "" }],
    ["center", 'style:width="8cm" table:align="center"', { width: "8cm", margin: "0px auto" }],
    ["a relative width", 'style:width="8cm" style:rel-width="50%" table:align="left"', { width: "50%", margin: "" }],
  ])("tables take their width and relative column widths: %s", (_, tableProps, expected) => {
    const automatic = `<style:style style:name="T" style:family="table"><style:table-properties ${tableProps}/></style:style><style:style style:name="T.A" style:family="table-column"><style:table-column-properties style:column-width="4cm" style:rel-column-width="1000*"/></style:style><style:style style:name="T.B" style:family="table-column"><style:table-column-properties style:column-width="13cm" style:rel-column-width="3000*"/></style:style>`;
    const { root } = html(
      '<table:table table:style-name="T"><table:table-column table:style-name="T.A"/><table:table-column table:style-name="T.B" table:number-columns-repeated="2"/><table:table-row><table:table-cell><text:p>Name</text:p></table:table-cell><table:table-cell/><table:table-cell/></table:table-row></table:table>',
      { automatic },
    );
    const table = root.querySelector("table")!;
    expect({ width: table.style.width, margin: table.style.margin }).toEqual(expected);
    expect(table.style.tableLayout).toBe("fixed");
    expect([...table.querySelectorAll("col")].map((c) => c.style.width)).toEqual(["14.286%", "42.857%", "42.857%"]);
  });

  it("leaves out hidden sections and keeps shown ones", () => {
    const { root } = html(
      '<text:section text:name="A" text:display="none"><text:p>HIDDEN</text:p></text:section><text:section text:name="B" text:display="true"><text:p>Shown</text:p></text:section>',
    );
    expect(root.textContent).toBe("Shown");
    expect(root.children).toHaveLength(1);
  });

  it("shows package pictures as data addresses and nothing from outside", () => {
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10]);
    const { root } = html(
      '<text:p><draw:frame svg:width="2cm" svg:height="1cm;x"><draw:image xlink:href="Pictures/a.svm"/><draw:image xlink:href="Pictures/a.png"/></draw:frame><draw:frame><draw:image xlink:href="https://127.0.0.1:8443/x.png"/></draw:frame></text:p>',
      { files: { "Pictures/a.png": png, "Pictures/a.svm": new Uint8Array(4) } },
    );
    const imgs = root.querySelectorAll("img");
    expect(imgs).toHaveLength(1);
    expect(imgs[0].getAttribute("src")).toBe("data:image/png;base64,iVBORw0KGgo=");
    expect(imgs[0].style.width).toBe("2cm");
    expect(imgs[0].style.height).toBe("");
  });

  it("keeps links beside the document and inside it, drops the rest", () => {
    const { root } = html(
      '<text:p><text:a xlink:href="../other.odt">o</text:a><text:a xlink:href="#Bookmark1">b</text:a><text:a xlink:href="javascript:x">j</text:a><text:a xlink:href="Pictures/x.png">p</text:a></text:p>',
    );
    expect([...root.querySelectorAll("a")].map((a) => a.getAttribute("href"))).toEqual(["other.odt", "#Bookmark1"]);
    expect(root.querySelector("[target]")).toBeNull();
  });

  it("escapes text and names", () => {
    const { root } = html('<text:p><text:bookmark text:name="a&quot;b"/>&lt;&amp;&gt;"\'</text:p>');
    expect(root.querySelector("p")!.textContent).toBe("<&>\"'");
    const mark = root.querySelector("a[id]")!;
    expect(mark.id).toBe('a"b');
    expect(mark.attributes).toHaveLength(1);
  });

  it("puts notes at the end, cited where they stand", () => {
    const { root } = html(
      "<text:p>Before<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>NOTE</text:p></text:note-body></text:note> after.</text:p>",
    );
    expect(root.querySelector("p")!.textContent).toBe("Before1 after.");
    expect(root.lastElementChild!.className).toBe("odt-notes");
    expect(root.lastElementChild!.textContent).toContain("NOTE");
  });

  it("builds a long text up to the paragraph limit and says so", () => {
    const body = Array.from({ length: 9 }, (_, i) => `<text:p>P${i}</text:p>`).join("");
    const cut = readOdt(
      pkg(`<text:h>Head</text:h><text:list><text:list-item>${body}</text:list-item></text:list>${body}`),
      {
        paragraphs: 4,
      },
    );
    const root = document.createElement("div");
    root.innerHTML = renderOdtHtml(cut.body);
    expect(cut.cut).toBe(true);
    expect([...root.querySelectorAll("p, h1")].map((p) => p.textContent)).toEqual(["Head", "P0", "P1", "P2"]);
    expect(readOdt(pkg(body), { paragraphs: 9 }).cut).toBe(false);
  });

  const cell = (text: string) => `<table:table-cell><text:p>${text}</text:p></table:table-cell>`;
  it.each([
    [
      "a table cut at a cell",
      `<table:table><table:table-row>${cell("A")}${cell("B")}</table:table-row></table:table><text:p>C</text:p>`,
      1,
      ["A"],
      true,
    ],
    [
      "a section cut inside",
      `<text:section><text:p>S0</text:p><text:p>S1</text:p></text:section><text:p>P</text:p>`,
      1,
      ["S0"],
      true,
    ],
    [
      "hidden paragraphs before the limit, read whole",
      `<text:section text:display="none"><text:p>H0</text:p><text:p>H1</text:p></text:section><text:p>P0</text:p><text:p>P1</text:p>`,
      2,
      ["P0", "P1"],
      false,
    ],
    ["exactly the limit", `<text:p>P0</text:p><text:h>P1</text:h>`, 2, ["P0", "P1"], false],
  ])("cuts the body before it is parsed: %s", (_, body, paragraphs, texts, cut) => {
    const odt = readOdt(pkg(body), { paragraphs });
    const root = document.createElement("div");
    root.innerHTML = renderOdtHtml(odt.body);
    expect([...root.querySelectorAll("p, h1")].map((p) => p.textContent)).toEqual(texts);
    expect(odt.cut).toBe(cut);
  });

  it("refuses declared entities in a long text", () => {
    const body = Array.from({ length: 9 }, (_, i) => `<text:p>P${i}&a;</text:p>`).join("");
    const content = `<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaa">]><office:document-content ${NS}><office:body><office:text>${body}</office:text></office:body></office:document-content>`;
    const files = { "content.xml": enc.encode(content) };
    expect(() => readOdt(pkg("", { files }), { paragraphs: 2 })).toThrow("It declares entities of its own");
  });

  it("refuses a package over the limit and one without content", () => {
    expect(() => readOdt(pkg("<text:p>x</text:p>"), { limit: 100 })).toThrow(/unpacks to more than/);
    expect(() => readOdt(zipSync({ mimetype: enc.encode("x") }))).toThrow("There is no content.xml in this file.");
  });
});
