// A long Word document is cut before it is parsed: its main part keeps the
// body's first paragraphs (tables whole) and the body's own section
// properties, so the library never models what will not be shown.

/** The document part cut after about limit paragraphs; the text itself when it is shorter. */
export function trimBody(xml: string, limit: number): { xml: string; cut: boolean } {
  const close = "</w:p>";
  let at = -1;
  for (let n = 0; n < limit; n++) {
    at = xml.indexOf(close, at + 1);
    if (at < 0) return { xml, cut: false };
  }
  let end = at + close.length;
  // Inside a table the cut moves to the table's end.
  const before = xml.slice(0, end);
  const depth = count(before, /<w:tbl[\s>]/g) - count(before, /<\/w:tbl>/g);
  const tags = /<w:tbl[\s>]|<\/w:tbl>/g;
  tags.lastIndex = end;
  for (let d = depth; d > 0;) {
    const tag = tags.exec(xml);
    if (!tag) return { xml, cut: false };
    d += tag[0] === "</w:tbl>" ? -1 : 1;
    end = tags.lastIndex;
  }
  const bodyEnd = xml.lastIndexOf("</w:body>");
  if (bodyEnd < end) return { xml, cut: false };
  const sect = xml.lastIndexOf("<w:sectPr", bodyEnd);
  const closing = sect > end ? xml.slice(sect, bodyEnd) : "";
  // Nothing past the cut but the body's section properties.
  const rest = xml.slice(end, bodyEnd).replace(closing, "");
  if (!/<w:p[\s>]|<w:tbl[\s>]/.test(rest)) return { xml, cut: false };
  return { xml: `${xml.slice(0, end)}${closing}${xml.slice(bodyEnd)}`, cut: true };
}

function count(text: string, pattern: RegExp): number {
  return text.match(pattern)?.length ?? 0;
}
