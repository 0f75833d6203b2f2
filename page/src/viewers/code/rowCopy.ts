// A copy of a selection over the rows of cut lines: the engine's own copy
// puts a line break between rows, which the file does not have there. In
// virtual mode too: blocks between the ends of a selection may hold no lines.
import type { Rows } from "./rows";

/** Where a boundary point of a selection falls: a row and the offset in its text. */
function rowPoint(
  container: Element,
  starts: Int32Array,
  node: Node,
  offset: number,
  atEnd: boolean,
): { row: number; at: number } | null {
  const element = node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
  const line = element?.closest(".code-line");
  const block = line?.parentElement;
  if (!line || !block || !container.contains(line)) return null;
  const row = starts[Number((block as HTMLElement).dataset.block)] + Array.prototype.indexOf.call(block.children, line);
  const src = line.querySelector(".code-src");
  if (!src) return { row, at: 0 };
  const range = line.ownerDocument.createRange();
  range.selectNodeContents(src);
  if (range.comparePoint(node, offset) < 0) return { row, at: 0 };
  if (range.comparePoint(node, offset) > 0) return { row, at: atEnd ? (src.textContent ?? "").length : 0 };
  range.setEnd(node, offset);
  return { row, at: range.toString().length };
}

/**
 * The source text of a selection that starts and ends in rows of the view,
 * rows of one line joined without a break; null when it does not, or when no
 * line was cut and not every line is in the page (the engine's copy is right then).
 */
export function selectedSource(
  selection: Selection,
  container: Element,
  rows: Rows,
  starts: Int32Array,
  virtual = false,
): string | null {
  if ((!rows.cut && !virtual) || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  const from = rowPoint(container, starts, range.startContainer, range.startOffset, false);
  const to = rowPoint(container, starts, range.endContainer, range.endOffset, true);
  if (!from || !to) return null;
  const numbers = rows.cut?.numbers;
  let text = "";
  for (let row = from.row; row <= to.row; row++) {
    if (row > from.row && (!numbers || numbers[row] !== 0)) text += "\n";
    const start = row === from.row ? from.at : 0;
    text += row === to.row ? rows.text[row].slice(start, to.at) : rows.text[row].slice(start);
  }
  return text;
}
