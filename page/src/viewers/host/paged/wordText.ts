// The text of a shown document for its word count: no style sheets, and a
// space wherever a block ends, but none between the runs of one word.
const blocks = new Set([
  "p",
  "div",
  "li",
  "td",
  "th",
  "tr",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "section",
  "article",
  "header",
  "footer",
  "br",
  "table",
]);
const skipped = new Set(["style", "template", "script"]);

export function wordText(root: ParentNode): string {
  const parts: string[] = [];
  const walk = (node: Node) => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        parts.push(child.nodeValue ?? "");
      } else if (child.nodeType === Node.ELEMENT_NODE) {
        const name = (child as Element).localName;
        if (skipped.has(name) || (child as Element).classList.contains("paged-rest")) continue;
        const block = blocks.has(name);
        if (block) parts.push(" ");
        walk(child);
        if (block) parts.push(" ");
      }
    }
  };
  walk(root as Node);
  return parts.join("");
}
