// A look at a Markdown text before it is parsed: marked recurses once per
// level of quotes and lists (and overflows the stack a few thousand deep),
// and pairs emphasis marks in time that grows with the square of their
// number in one paragraph. Texts past either bound are not parsed at all.

/** Most levels of quotes and lists one line may open. */
export const MAX_NESTING = 32;
/** Most emphasis marks ("*", "_", "~") in one paragraph. */
export const MAX_EMPHASIS_MARKS = 1000;

export const TOO_DEEP = "This document nests quotes or lists too deeply to be shown.";
export const TOO_MANY_MARKS = "This document has a paragraph with too many emphasis marks to be shown.";

const fence = /^ {0,3}(`{3,}|~{3,})/;
const rule = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;

/** How many quote and list levels the start of this line opens. */
export function lineNesting(line: string): number {
  let depth = 0;
  let indent = 0;
  let i = 0;
  const n = line.length;
  for (;;) {
    while (i < n && (line[i] === " " || line[i] === "\t")) {
      if (depth === 0) indent += line[i] === "\t" ? 4 : 1;
      i++;
    }
    if (i >= n) break;
    const c = line[i];
    if (c === ">") {
      depth++;
      i++;
      continue;
    }
    let j = i;
    if (c === "-" || c === "+" || c === "*") j++;
    else {
      while (j < n && j - i < 9 && line[j] >= "0" && line[j] <= "9") j++;
      if (j === i || (line[j] !== "." && line[j] !== ")")) break;
      j++;
    }
    if (j < n && line[j] !== " " && line[j] !== "\t") break;
    depth++;
    i = j;
  }
  // A list item nested by indentation sits about two columns per level in.
  return depth === 0 ? 0 : depth + Math.floor(indent / 2);
}

/**
 * The viewer's own sentence when the text is past a bound, else undefined.
 * Lines inside fenced code blocks at the top level are not looked at.
 */
export function nestingRefusal(text: string): string | undefined {
  let inFence: string | undefined;
  let marks = 0;
  let start = 0;
  const n = text.length;
  while (start <= n) {
    let end = text.indexOf("\n", start);
    if (end < 0) end = n;
    const line = text.slice(start, end);
    start = end + 1;
    const open = fence.exec(line);
    if (inFence !== undefined) {
      if (open && open[1][0] === inFence[0] && open[1].length >= inFence.length && line.trim() === open[1]) {
        inFence = undefined;
      }
      continue;
    }
    if (open) {
      inFence = open[1];
      marks = 0;
      continue;
    }
    if (line.trim() === "") {
      marks = 0;
      continue;
    }
    // A rule ("* * *", "_____") opens nothing and pairs nothing.
    if (rule.test(line)) continue;
    if (lineNesting(line) > MAX_NESTING) return TOO_DEEP;
    // Table cells are paired one by one, so a row counts on its own.
    if (/^\s*\|/.test(line)) continue;
    for (let i = 0; i < line.length; i++) {
      const c = line.charCodeAt(i);
      if (c === 0x2a || c === 0x5f || c === 0x7e) marks++;
    }
    if (marks > MAX_EMPHASIS_MARKS) return TOO_MANY_MARKS;
    if (end === n) break;
  }
  return undefined;
}
