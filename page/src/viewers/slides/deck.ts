// What both presentation readers build slides from, and the deck they answer.
import { ACTIVE_TAGS, cleanHtml } from "../host";

export interface Slide {
  el: HTMLElement;
  /** Plain text, possibly empty. */
  title: string;
  /** An element of class slide-notes, when the slide has notes. */
  notes: HTMLElement | null;
}

export interface SlideDeck {
  /** Size of every slide, in points. */
  width: number;
  height: number;
  slides: Slide[];
  /** Releases what the reader holds (picture URLs). */
  close(): void;
}

export function slideElement<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className?: string,
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  if (className) el.className = className;
  return el;
}

export interface SlideBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

const pt = (n: number) => `${Number.isFinite(n) ? n : 0}pt`;

/** Absolute offsets and sizes in points. */
export function placeSlideItem(el: HTMLElement | SVGElement, box: SlideBox): void {
  el.style.setProperty("left", pt(box.left));
  el.style.setProperty("top", pt(box.top));
  el.style.setProperty("width", pt(box.width));
  el.style.setProperty("height", pt(box.height));
}

/** The transform of a rotation in degrees and flips; none when there is nothing to turn. */
export function slideTurn(rotation = 0, flipH = false, flipV = false): string {
  const parts: string[] = [];
  if (rotation && Number.isFinite(rotation)) parts.push(`rotate(${rotation}deg)`);
  if (flipH) parts.push("scaleX(-1)");
  if (flipV) parts.push("scaleY(-1)");
  return parts.join(" ");
}

/** Rotates about the box centre and flips. */
export function turnSlideItem(el: HTMLElement, rotation = 0, flipH = false, flipV = false): void {
  const turn = slideTurn(rotation, flipH, flipV);
  if (turn) el.style.setProperty("transform", turn);
}

const forbidden = ["style", ...ACTIVE_TAGS];

/** Slide HTML cleaned, with nothing it references left to fetch; a held picture shows its alt text. */
export function cleanSlideHtml(html: string): DocumentFragment {
  return cleanHtml(html, { forbidTags: forbidden, forbidAttr: ["target"] });
}

const blockTags = /^(?:p|li|div|h[1-6]|td|th|tr|br|ul|ol|table)$/;

/** The text of some HTML, a space at every block boundary and break, white space collapsed. */
export function htmlPlainText(html: string): string {
  // An inert document: nothing in it loads.
  const body = new DOMParser().parseFromString(html, "text/html").body;
  const parts: string[] = [];
  const walk = (node: Node) => {
    for (let c = node.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === 3) parts.push(c.nodeValue ?? "");
      else if (c.nodeType === 1) {
        const block = blockTags.test((c as Element).localName);
        if (block) parts.push(" ");
        walk(c);
        if (block) parts.push(" ");
      }
    }
  };
  walk(body);
  return parts.join("").replace(/\s+/g, " ").trim();
}

export function slideBox(width: number, height: number): HTMLDivElement {
  const el = slideElement("div", "slide");
  el.style.setProperty("width", pt(width));
  el.style.setProperty("height", pt(height));
  return el;
}

/** Stands in for what cannot be drawn ("Picture", "Object", "Chart", "Equation", "Video", "Sound"). */
export function slidePlaceholder(word: string): HTMLDivElement {
  const el = slideElement("div", "slide-stand");
  el.textContent = word;
  return el;
}
