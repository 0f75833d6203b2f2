// The lines inside the blocks of the code view (1,000 rows, 100 in virtual
// mode, fewer when the rows are long), put in and coloured outside React.
// Styling thousands of line elements costs the page far more than building
// them, so a block near the view is filled at once, and everything else goes
// in by small units in tasks of a bounded length, each task paying for the
// style of what it added.
import { plainHtml, type ColourReach } from "../host/colour";
import { rowSpan, type Rows } from "./rows";

/** Rows per block at most: the unit of content-visibility. */
export const BLOCK_LINES = 1000;
/**
 * Rows per block at most in virtual mode, where a block is the unit of lines
 * held and coloured near the view: about two screens, so the first screen
 * asks for colours of no more lines than the first slice brings.
 */
export const VIRTUAL_BLOCK_LINES = 100;
/** A block ends after the row that reaches this many characters. */
export const BLOCK_CHARS = 64 * 1024;

/** Where each block starts, in rows; the last entry is the row count. */
export function blockStarts(rows: readonly string[], most = BLOCK_LINES): Int32Array {
  const starts = [0];
  let count = 0;
  let chars = 0;
  for (let i = 0; i < rows.length; i++) {
    count++;
    chars += rows[i].length;
    if ((count === most || chars >= BLOCK_CHARS) && i + 1 < rows.length) {
      starts.push(i + 1);
      count = 0;
      chars = 0;
    }
  }
  starts.push(rows.length);
  return Int32Array.from(starts);
}

// Lines added or recoloured by one unit of background work.
const PLAIN_UNIT = 250;
const COLOUR_UNIT = 100;
// And at most about this many characters.
const UNIT_CHARS = 64 * 1024;
// A background task ends after the unit that crosses this many milliseconds.
const TASK_BUDGET = 25;
// While colours keep coming, far blocks wait for them instead of being
// filled plain first; after this long without a slice they go in plain.
const COLOUR_PATIENCE = 1000;
// A guess of the rows a wrapped line takes, before it has been laid out.
const CHARS_PER_ROW = 120;

const now = () => performance.now();

export class LineBlocks implements ColourReach {
  readonly blockCount: number;
  private readonly rows: readonly string[];
  /** The first row of each block, then the row count. */
  readonly starts: Int32Array;
  private readonly elements: (HTMLElement | null)[] = [];
  /** Rows in the DOM per block, counted from its first row. */
  private readonly held: number[];
  /** Of those, how many (again from the first) carry colours. */
  private readonly tinted: number[];
  private readonly measured: (number | undefined)[] = [];
  private colours: (string | undefined)[] = [];
  private colouring = false;
  private lastSlice = 0;
  private near: ReadonlySet<number> | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private timerDelay = 0;
  private stopped = false;
  private readonly reachWatchers = new Set<(upTo: number) => void>();
  private reachTold = 0;

  /**
   * lines: the source lines, which colours come for; shown: the rows that
   * show them. virtual: blocks away from the view hold no lines; near
   * undefined: every block is near.
   */
  constructor(
    readonly lines: string[],
    private readonly shown: Rows,
    readonly virtual: boolean,
    private wrap: boolean,
    near?: ReadonlySet<number>,
  ) {
    this.rows = shown.text;
    this.starts = blockStarts(this.rows, virtual ? VIRTUAL_BLOCK_LINES : BLOCK_LINES);
    this.blockCount = this.starts.length - 1;
    this.held = new Array<number>(this.blockCount).fill(0);
    this.tinted = new Array<number>(this.blockCount).fill(0);
    this.near = near;
  }

  private size(block: number): number {
    return this.starts[block + 1] - this.starts[block];
  }

  private isNear(block: number): boolean {
    return !this.near || this.near.has(block);
  }

  /** Takes over a block's element: its lines, and its height while it is not full. */
  attach(block: number, element: HTMLElement | null) {
    this.elements[block] = element;
    if (!element) return;
    element.textContent = "";
    this.held[block] = 0;
    this.tinted[block] = 0;
    if (this.isNear(block)) this.fill(block);
    this.restyle(block);
    this.schedule();
  }

  /**
   * The blocks in or near the view changed: fills those at once, empties the
   * far ones in virtual mode (but those a selection starts or ends in).
   */
  setNear(near: ReadonlySet<number> | undefined) {
    this.near = near;
    const selection = this.virtual ? document.getSelection() : null;
    for (let block = 0; block < this.blockCount; block++) {
      const element = this.elements[block];
      if (!element) continue;
      if (this.isNear(block)) {
        if (this.held[block] < this.size(block)) {
          this.fill(block);
          this.restyle(block);
        }
      } else if (this.virtual && this.held[block] > 0) {
        if (selection && (element.contains(selection.anchorNode) || element.contains(selection.focusNode))) continue;
        if (this.held[block] === this.size(block)) this.measured[block] = element.offsetHeight || undefined;
        this.empty(block);
      }
    }
    this.tellReach();
    this.schedule();
  }

  /**
   * The lines colours are wanted for now: in virtual mode up to the end of
   * the last block near the view (and never less than before), else all.
   */
  get upTo(): number {
    if (!this.virtual || !this.near) return this.lines.length;
    let end = 0;
    for (const block of this.near) end = Math.max(end, this.starts[block + 1] ?? 0);
    return Math.max(this.reachTold, this.lineOfRow(end - 1) + 1);
  }

  watch(onMove: (upTo: number) => void): () => void {
    this.reachTold = Math.max(this.reachTold, this.upTo);
    this.reachWatchers.add(onMove);
    return () => this.reachWatchers.delete(onMove);
  }

  private tellReach() {
    const upTo = this.upTo;
    if (upTo <= this.reachTold) return;
    this.reachTold = upTo;
    for (const onMove of this.reachWatchers) onMove(upTo);
  }

  /** The line (from 0) a row shows. */
  private lineOfRow(row: number): number {
    const firstRow = this.shown.cut?.firstRow;
    if (!firstRow) return row;
    let low = 0;
    let high = firstRow.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (firstRow[mid] <= row) low = mid;
      else high = mid - 1;
    }
    return low;
  }

  setWrap(wrap: boolean) {
    if (wrap === this.wrap) return;
    this.wrap = wrap;
    this.measured.length = 0;
    for (let block = 0; block < this.blockCount; block++) this.restyle(block);
  }

  /** A colour run starts; slices follow with addColours. */
  startColours() {
    this.colours = [];
    this.colouring = true;
    this.lastSlice = now();
  }

  addColours(from: number, html: readonly string[]) {
    const cut = this.shown.cut;
    for (let i = 0; i < html.length; i++) {
      if (!cut) {
        this.colours[from + i] = html[i];
        continue;
      }
      const row = cut.firstRow[from + i];
      const span = rowSpan(this.shown, from + i);
      // A cut line is never coloured: its rows count as done, plain.
      if (span === 1) this.colours[row] = html[i];
      else for (let r = row; r < row + span; r++) this.colours[r] = plainHtml(this.rows, r, r + 1, cut.numbers);
    }
    this.lastSlice = now();
    this.schedule();
  }

  /** The run ended; what it delivered stays. */
  endColours() {
    this.colouring = false;
    this.schedule();
  }

  /**
   * The run no longer stands (another scheme, language or text): its colours
   * leave the page at once, near blocks turn plain and far ones are emptied
   * to be filled again.
   */
  dropColours() {
    this.colours = [];
    this.colouring = false;
    for (let block = 0; block < this.blockCount; block++) {
      const element = this.elements[block];
      if (!element || this.tinted[block] === 0) continue;
      this.empty(block);
      if (this.isNear(block)) this.fill(block);
      this.restyle(block);
    }
    this.schedule();
  }

  /** Background work runs between start and stop (again after a stop, as a remount does). */
  start() {
    this.stopped = false;
    this.schedule();
  }

  stop() {
    this.stopped = true;
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  private empty(block: number) {
    this.elements[block]!.textContent = "";
    this.held[block] = 0;
    this.tinted[block] = 0;
    this.restyle(block);
  }

  /** The markup of the run's coloured lines [at, at + most), as far as they have come. */
  private colouredRun(at: number, most: number): { html: string; count: number } {
    let html = "";
    let count = 0;
    while (count < most) {
      const line = this.colours[at + count];
      if (line === undefined) break;
      html += line;
      count++;
    }
    return { html, count };
  }

  /** Puts the rest of a block's lines in, coloured as far as colours have come. */
  private fill(block: number) {
    const size = this.size(block);
    while (this.held[block] < size) this.append(block, size);
  }

  /** Appends up to `most` lines to a block: coloured when they can be, else plain. */
  private append(block: number, most: number): boolean {
    const element = this.elements[block]!;
    const start = this.starts[block];
    const held = this.held[block];
    let count = Math.min(most, this.size(block) - held);
    // Long rows: fewer of them per unit.
    for (let i = 0, chars = 0; i < count; i++) {
      chars += this.rows[start + held + i].length;
      if (chars > UNIT_CHARS) count = Math.max(1, i);
    }
    if (this.tinted[block] === held) {
      const run = this.colouredRun(start + held, count);
      if (run.count > 0) {
        element.insertAdjacentHTML("beforeend", run.html);
        this.held[block] += run.count;
        this.tinted[block] += run.count;
        return true;
      }
    }
    element.insertAdjacentHTML(
      "beforeend",
      plainHtml(this.rows, start + held, start + held + count, this.shown.cut?.numbers),
    );
    this.held[block] += count;
    return true;
  }

  /** Replaces up to `most` plain lines of a block by their coloured markup: the last new line, or false when none have come. */
  private recolour(block: number, most: number): HTMLElement | false {
    const element = this.elements[block]!;
    const at = this.tinted[block];
    const run = this.colouredRun(this.starts[block] + at, Math.min(most, this.held[block] - at));
    if (run.count === 0) return false;
    let old = element.children[at];
    old.insertAdjacentHTML("beforebegin", run.html);
    for (let i = 0; i < run.count && old; i++) {
      const next = old.nextElementSibling;
      old.remove();
      old = next!;
    }
    this.tinted[block] += run.count;
    return element.children[at + run.count - 1] as HTMLElement;
  }

  /**
   * A block's size while it is skipped or not full. The value never changes
   * as lines go in: a change would make the engine style all of a skipped
   * block's lines at once.
   */
  private restyle(block: number) {
    const element = this.elements[block];
    if (!element) return;
    const style = element.style;
    const rows = `calc(${this.rowGuess(block)} * var(--code-line))`;
    if (!this.virtual) {
      style.containIntrinsicSize = `auto ${rows}`;
      return;
    }
    style.removeProperty("height");
    if (this.held[block] === 0) style.height = this.measured[block] ? `${this.measured[block]}px` : rows;
    if (!element.getAttribute("style")) element.removeAttribute("style");
  }

  private rowGuess(block: number): number {
    const from = this.starts[block];
    const to = from + this.size(block);
    if (!this.wrap) return to - from;
    let rows = 0;
    for (let i = from; i < to; i++) rows += Math.max(1, Math.ceil(this.rows[i].length / CHARS_PER_ROW));
    return rows;
  }

  /** The next unit of background work, done: a line it put in, or false when there is none to do now. */
  private step(): HTMLElement | false {
    // Colours for the lines in view first.
    for (let block = 0; block < this.blockCount; block++) {
      if (this.elements[block] && this.isNear(block) && this.tinted[block] < this.held[block]) {
        const last = this.recolour(block, COLOUR_UNIT);
        if (last) return last;
      }
    }
    if (this.virtual) return false;
    const plainToo = !this.colouring || now() - this.lastSlice > COLOUR_PATIENCE;
    for (let block = 0; block < this.blockCount; block++) {
      const element = this.elements[block];
      if (!element) continue;
      const held = this.held[block];
      if (held < this.size(block)) {
        const colourNext = this.tinted[block] === held && this.colours[this.starts[block] + held] !== undefined;
        if (colourNext || plainToo) {
          this.append(block, colourNext ? COLOUR_UNIT : PLAIN_UNIT);
          return element.lastElementChild as HTMLElement;
        }
      } else if (this.tinted[block] < held) {
        const last = this.recolour(block, COLOUR_UNIT);
        if (last) return last;
      }
    }
    return false;
  }

  private schedule(delay = 0) {
    if (this.stopped) return;
    if (this.timer !== undefined) {
      if (delay >= this.timerDelay) return;
      clearTimeout(this.timer);
    }
    this.timerDelay = delay;
    this.timer = setTimeout(() => this.work(), delay);
  }

  private work() {
    this.timer = undefined;
    if (this.stopped) return;
    const start = now();
    for (;;) {
      const touched = this.step();
      if (!touched) {
        // Far blocks may be waiting for colours that stopped coming.
        if (this.colouring && !this.virtual && this.held.some((held, b) => held < this.size(b))) {
          this.schedule(COLOUR_PATIENCE);
        }
        return;
      }
      // Style what was added now, so this task, not the next frame, pays for it.
      void getComputedStyle(touched).color;
      if (now() - start > TASK_BUDGET) break;
    }
    this.schedule();
  }
}
