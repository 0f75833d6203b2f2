// The shadow root's content for one deck: styles, then a frame per slide
// with its notes under it.
import type { SlideDeck } from "./deck";
import { slideStyles } from "./slideStyles";

export interface DeckView {
  frames: HTMLElement[];
  notes: HTMLElement[];
}

export function slideLabel(title: string, index: number): string {
  return title || `Slide ${index + 1}`;
}

export function buildDeckView(root: ShadowRoot, deck: SlideDeck): DeckView {
  const doc = root.ownerDocument;
  const style = doc.createElement("style");
  style.textContent = slideStyles;
  const column = doc.createElement("div");
  column.className = "slides-deck";
  const frames: HTMLElement[] = [];
  const notes: HTMLElement[] = [];
  deck.slides.forEach((slide, i) => {
    const frame = doc.createElement("section");
    frame.className = "slides-frame";
    frame.setAttribute("aria-label", slideLabel(slide.title, i));
    frame.append(slide.el);
    column.append(frame);
    frames.push(frame);
    if (slide.notes) {
      const wrap = doc.createElement("div");
      wrap.className = "slides-notes-wrap";
      wrap.append(slide.notes);
      column.append(wrap);
      notes.push(wrap);
    }
  });
  root.replaceChildren(style, column);
  return { frames, notes };
}
