// The headings of a rendered document as a contents list, and which one the
// reader is at.
import type { OutlineItem } from "..";

/** How far below the page's top edge a heading still counts as reached. */
const REACHED = 80;

/** The index of the last heading at most REACHED px below the top; 0 when none is. */
export function currentHeading(tops: readonly number[]): number {
  let current = 0;
  tops.forEach((top, index) => {
    if (top <= REACHED) current = index;
  });
  return current;
}

/** The headings with an id, levels relative to the highest one. */
export function headingItems(block: Element): { items: OutlineItem<string>[]; elements: HTMLElement[] } {
  const elements = [...block.querySelectorAll<HTMLElement>("h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]")];
  const levels = elements.map((el) => Number(el.localName[1]));
  const top = Math.min(...levels);
  const items = elements.map((el, i) => ({
    title: (el.textContent ?? "").trim(),
    depth: levels[i] - top,
    target: el.id,
  }));
  return { items, elements };
}

/** The element with exactly this id inside the rendered block. */
export function findAnchor(block: Element, id: string): HTMLElement | null {
  if (!id) return null;
  for (const el of block.querySelectorAll<HTMLElement>("[id]")) if (el.id === id) return el;
  return null;
}

/**
 * Scrolls the pane's page so the element sits at its top (less its scroll
 * margin), moving no other scroll container of the program.
 */
export function scrollToElement(el: HTMLElement): void {
  const page = el.closest<HTMLElement>(".page");
  if (!page) {
    el.scrollIntoView();
    return;
  }
  const margin = parseFloat(getComputedStyle(el).scrollMarginTop) || 0;
  const offset = el.getBoundingClientRect().top - page.getBoundingClientRect().top - margin;
  page.scrollTo({ top: page.scrollTop + offset });
}
