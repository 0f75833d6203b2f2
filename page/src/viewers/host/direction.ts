// Right-to-left text: each block a document gives takes the direction of its
// own text, as Arabic and Hebrew paragraphs need; a direction the author gave stays.

const TEXT_BLOCKS = "p, div, li, h1, h2, h3, h4, h5, h6, blockquote, dt, dd, th, td, figcaption, summary, caption";

/** Puts dir="auto" on every text block under root that has no direction of its own. */
export function placeAutoDirection(root: ParentNode): void {
  for (const el of root.querySelectorAll(TEXT_BLOCKS)) if (!el.hasAttribute("dir")) el.setAttribute("dir", "auto");
}
