import { describe, expect, it, vi } from "vitest";
import { copySelection, textOffset } from "./selection";

// Three blocks as PlainTextView lays them out: "ab\n" "cd\n" "ef".
function fixture() {
  document.body.innerHTML =
    '<p id="before">x</p><pre class="plain"><code>' +
    '<span class="plain-block" data-start="0">ab\n</span>' +
    '<span class="plain-block" data-start="3">cd\n</span>' +
    '<span class="plain-block" data-start="6">ef</span>' +
    '</code></pre><p id="after">y</p>';
  const code = document.querySelector("code")!;
  const blocks = [...code.children];
  return { code, blocks, text: "ab\ncd\nef" };
}

describe("textOffset", () => {
  it("maps boundary points of every kind to the source text", () => {
    const { code, blocks, text } = fixture();
    const cases: [Node, number, number][] = [
      [blocks[1].firstChild!, 1, 4],
      [blocks[2].firstChild!, 2, 8],
      [blocks[1], 0, 3],
      [blocks[1], 1, 6],
      [code, 0, 0],
      [code, 2, 6],
      [code, 3, 8],
      [document.getElementById("before")!, 0, 0],
      [document.getElementById("after")!, 1, 8],
    ];
    for (const [node, offset, at] of cases) expect(textOffset(code, node, offset, text.length)).toBe(at);
  });

  it("copies exactly the selected slice, line feeds included", () => {
    const { code, blocks, text } = fixture();
    const range = document.createRange();
    range.setStart(blocks[0].firstChild!, 1);
    range.setEnd(document.getElementById("after")!, 0);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    const setData = vi.fn();
    const event = { clipboardData: { setData }, preventDefault: vi.fn() };
    copySelection(event as unknown as ClipboardEvent, code, text);
    expect(setData).toHaveBeenCalledWith("text/plain", "b\ncd\nef");
    expect(event.preventDefault).toHaveBeenCalled();
  });
});
