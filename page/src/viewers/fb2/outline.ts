import type { OutlineItem } from "../host";

/** A heading's text, its line breaks as spaces. */
const headingText = (heading: Element) =>
  [...heading.childNodes]
    .map((node) => (node.nodeName === "BR" ? " " : node.textContent))
    .join("")
    .trim();

/** The headings h1 to h4 outside the notes, levelled from the shallowest of them. */
export function bookOutline(block: ParentNode): OutlineItem<string>[] {
  const headings = [...block.querySelectorAll<HTMLElement>(".fb2-body:not(.fb2-notes) :is(h1, h2, h3, h4)")];
  const levels = headings.map((h) => Number(h.tagName[1]));
  const top = Math.min(...levels);
  return headings.map((h, i) => ({
    title: headingText(h) || "Untitled",
    depth: levels[i] - top,
    target: h.id,
  }));
}

/** The element with this id inside the block only, never another pane's. */
export function findInBlock(block: ParentNode, id: string): Element | undefined {
  return [...block.querySelectorAll("[id]")].find((element) => element.id === id);
}
