import type { ClipboardEvent as ReactClipboardEvent } from "react";

// Maps a selection over the blocks of a chunked text back to the source text,
// so a copy gives exactly what was selected: the engine's own copy adds a line
// break where a long line was cut between blocks and drops the final one.

/** The offset in the whole text of a boundary point (node, offset) of a selection. */
export function textOffset(code: Element, node: Node, offset: number, length: number): number {
  if (!code.contains(node)) {
    // Before or after the text altogether.
    return code.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_PRECEDING ? 0 : length;
  }
  if (node === code) {
    const next = code.children[offset] as HTMLElement | undefined;
    return next ? Number(next.dataset.start) : length;
  }
  const block = (node.nodeType === Node.TEXT_NODE ? node.parentElement : (node as Element))?.closest<HTMLElement>(
    ".plain-block",
  );
  if (!block) return 0;
  const start = Number(block.dataset.start);
  if (node.nodeType === Node.TEXT_NODE) return start + offset;
  return offset === 0 ? start : start + (block.textContent ?? "").length;
}

/** The copy handler of a chunked text: writes the selected slice of text. */
export function copySelection(event: ClipboardEvent | ReactClipboardEvent, code: Element, text: string) {
  const selection = code.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return;
  const range = selection.getRangeAt(0);
  const from = textOffset(code, range.startContainer, range.startOffset, text.length);
  const to = textOffset(code, range.endContainer, range.endOffset, text.length);
  if (to <= from || !event.clipboardData) return;
  event.clipboardData.setData("text/plain", text.slice(from, to));
  event.preventDefault();
}
