// Tables for Rich Text. rtf.js runs table cells together into one paragraph,
// so before it reads the file every row start, cell end and row end is marked
// with a paragraph holding one private-use character, and the row definitions
// (cell boundaries, merges, borders, shading) are read here; afterwards the
// paragraphs between the marks are gathered into table cells. A table nested
// in a cell (\itap, \nestcell, \nestrow) has marks of its own level.

const START = "\ue002";
const CELL = "\ue000";
const ROW = "\ue001";
/** Marks of nested tables: the level is added to these. */
const NEST_START = 0xe010;
const NEST_CELL = 0xe020;
const NEST_ROW = 0xe030;
const marks = /[\ue000-\ue002\ue012-\ue03f]/g;

const startMark = (level: number) => (level <= 1 ? START : String.fromCharCode(NEST_START + Math.min(level, 15)));
const cellMark = (level: number) => (level <= 1 ? CELL : String.fromCharCode(NEST_CELL + Math.min(level, 15)));
const rowMark = (level: number) => (level <= 1 ? ROW : String.fromCharCode(NEST_ROW + Math.min(level, 15)));

/** The kind and table level of a mark. */
function markOf(mark: string): { kind: "start" | "cell" | "row"; level: number } {
  const code = mark.charCodeAt(0);
  if (mark === START) return { kind: "start", level: 1 };
  if (mark === CELL) return { kind: "cell", level: 1 };
  if (mark === ROW) return { kind: "row", level: 1 };
  const kind = code >= NEST_ROW ? "row" : code >= NEST_CELL ? "cell" : "start";
  return { kind, level: code & 15 };
}

/** The RTF text of a marker paragraph: \u takes a signed 16-bit value. */
const markText = (mark: string) => `{\\uc1\\u${mark.charCodeAt(0) - 65536}?}\\par `;

export interface CellBorder {
  style: string;
  /** In twips. */
  width: number;
  colour: number;
}

export interface CellDef {
  /** The cell's right edge in twips. */
  right: number;
  mergeFirst?: boolean;
  merged?: boolean;
  vMergeFirst?: boolean;
  vMerged?: boolean;
  borders: Partial<Record<"top" | "right" | "bottom" | "left", CellBorder>>;
  padding: Partial<Record<"top" | "right" | "bottom" | "left", number>>;
  shading?: number;
}

export interface RowDef {
  left: number;
  gap?: number;
  align?: "left" | "center" | "right";
  cells: CellDef[];
}

export interface MarkedRtf {
  text: string;
  rows: RowDef[];
  colours: (string | undefined)[];
  /** Whether the text was cut after the paragraph limit. */
  cut: boolean;
}

const borderStyles: Record<string, string> = {
  brdrs: "solid",
  brdrth: "solid",
  brdrsh: "solid",
  brdrdb: "double",
  brdrdot: "dotted",
  brdrdash: "dashed",
  brdrdashsm: "dashed",
  brdrhair: "solid",
  brdrnone: "none",
  brdrnil: "none",
};
const cellSides: Record<string, "top" | "right" | "bottom" | "left"> = {
  clbrdrt: "top",
  clbrdrr: "right",
  clbrdrb: "bottom",
  clbrdrl: "left",
};
const padSides: Record<string, "top" | "right" | "bottom" | "left"> = {
  clpadt: "top",
  clpadr: "right",
  clpadb: "bottom",
  clpadl: "left",
};

/** Header tables whose words describe styles, fonts and lists, not the text. */
const headerTables = new Set(["fonttbl", "stylesheet", "info", "listtable", "listoverridetable", "revtbl"]);

const isLetter = (c: number) => (c >= 97 && c <= 122) || (c >= 65 && c <= 90);
const isDigit = (c: number) => c >= 48 && c <= 57;

/**
 * Marks the table structure of an RTF text (read byte for byte as Latin-1)
 * and reads its row definitions and colour table.
 */
export function markTables(text: string, paragraphs = Infinity): MarkedRtf {
  const out: string[] = [];
  const rows: RowDef[] = [];
  const colours: (string | undefined)[] = [];
  let copied = 0;
  let inRow = false;
  let def: RowDef = { left: 0, cells: [] };
  let cell: CellDef = { right: 0, borders: {}, padding: {} };
  let side: "top" | "right" | "bottom" | "left" | undefined;
  let depth = 0;
  let colourDepth = -1;
  let rgb = [0, 0, 0];
  let rgbSet = false;
  let count = 0;
  // The group depth of a header table or ignorable destination being passed over, or -1.
  let skipDepth = -1;
  // Nesting: the level of the last \itap, the deepest level with a row open,
  // the group of a nested row's definition and the text for readers without nesting.
  let itap = 1;
  let openTo = 0;
  let propsDepth = -1;
  let propsRow = false;
  let outer: { def: RowDef; cell: CellDef } | undefined;
  let lastBrace = 0;
  let dropFrom = -1;
  let dropDepth = -1;
  const insert = (at: number, end: number, value: string) => {
    out.push(text.slice(copied, at), value);
    copied = end;
  };
  for (let i = 0; i < text.length;) {
    const c = text.charCodeAt(i);
    if (c === 123) {
      depth++;
      lastBrace = i;
      i++;
      continue;
    }
    if (c === 125) {
      if (depth === colourDepth) colourDepth = -1;
      if (depth === skipDepth) skipDepth = -1;
      if (depth === dropDepth) {
        insert(dropFrom, i + 1, "");
        dropDepth = -1;
      }
      if (depth === propsDepth) {
        propsDepth = -1;
        if (propsRow && openTo >= itap) {
          // Marked after the group: the library passes over the group's text.
          insert(i + 1, i + 1, markText(rowMark(itap)));
          rows.push(def);
          openTo = itap - 1;
        }
        propsRow = false;
        if (outer) ({ def, cell } = outer);
        outer = undefined;
        side = undefined;
      }
      depth--;
      i++;
      continue;
    }
    if (c === 59 && colourDepth === depth) {
      colours.push(rgbSet ? `rgb(${rgb.join(", ")})` : undefined);
      rgb = [0, 0, 0];
      rgbSet = false;
      i++;
      continue;
    }
    if (c !== 92) {
      i++;
      continue;
    }
    const start = i;
    i++;
    if (!isLetter(text.charCodeAt(i))) {
      if (text[i] === "*" && skipDepth < 0) {
        // A nested row's definition is read; other ignorable destinations are passed over.
        if (text.startsWith("\\nesttableprops", i + 1) && inRow && propsDepth < 0) {
          propsDepth = depth;
          outer = { def, cell };
          def = { left: 0, cells: [] };
          cell = { right: 0, borders: {}, padding: {} };
        } else skipDepth = depth;
      }
      i += text[i] === "'" ? 3 : 1;
      continue;
    }
    let j = i;
    while (j < text.length && isLetter(text.charCodeAt(j))) j++;
    const word = text.slice(i, j);
    let k = j;
    if (text[k] === "-") k++;
    while (k < text.length && isDigit(text.charCodeAt(k))) k++;
    const param = k > j ? parseInt(text.slice(j, k), 10) : undefined;
    if (text[k] === " ") k++;
    i = k;
    if (word === "bin") {
      i += Math.max(0, param ?? 0);
      continue;
    }
    const n = param ?? 0;
    if (skipDepth < 0 && headerTables.has(word)) skipDepth = depth;
    if (skipDepth < 0 && word === "nonesttables") {
      // The same content again for readers without nested tables: left out.
      skipDepth = depth;
      dropDepth = depth;
      dropFrom = lastBrace;
    }
    if (skipDepth >= 0 && word !== "red" && word !== "green" && word !== "blue") continue;
    switch (word) {
      case "colortbl":
        colourDepth = depth;
        break;
      case "red":
      case "green":
      case "blue":
        if (colourDepth === depth) {
          rgb[word === "red" ? 0 : word === "green" ? 1 : 2] = Math.max(0, Math.min(255, n));
          rgbSet = true;
        }
        break;
      case "trowd":
        if (!inRow && propsDepth < 0) insert(start, start, markText(START));
        if (propsDepth < 0) {
          inRow = true;
          openTo = Math.max(openTo, 1);
        }
        def = { left: 0, cells: [] };
        cell = { right: 0, borders: {}, padding: {} };
        side = undefined;
        break;
      case "intbl":
        if (!inRow) insert(start, start, markText(START));
        inRow = true;
        openTo = Math.max(openTo, 1);
        itap = 1;
        break;
      case "itap":
        itap = Math.max(1, Math.min(n, 15));
        if (!inRow || propsDepth >= 0) break;
        for (let level = openTo + 1; level <= itap; level++) insert(start, start, markText(startMark(level)));
        openTo = Math.max(openTo, itap);
        break;
      case "nestcell":
        if (inRow && itap > 1) insert(start, i, `\\par ${markText(cellMark(itap))}`);
        break;
      case "nestrow":
        if (propsDepth >= 0) propsRow = true;
        break;
      case "trleft":
        def.left = n;
        break;
      case "trgaph":
        def.gap = n;
        break;
      case "trql":
      case "trqc":
      case "trqr":
        def.align = word === "trqc" ? "center" : word === "trqr" ? "right" : "left";
        break;
      case "clmgf":
        cell.mergeFirst = true;
        break;
      case "clmrg":
        cell.merged = true;
        break;
      case "clvmgf":
        cell.vMergeFirst = true;
        break;
      case "clvmrg":
        cell.vMerged = true;
        break;
      case "clcbpat":
        cell.shading = n;
        break;
      case "brdrw":
        if (side && cell.borders[side]) cell.borders[side]!.width = n;
        break;
      case "brdrcf":
        if (side && cell.borders[side]) cell.borders[side]!.colour = n;
        break;
      case "cellx":
        cell.right = n;
        def.cells.push(cell);
        cell = { right: 0, borders: {}, padding: {} };
        side = undefined;
        break;
      case "par":
        if (++count >= paragraphs) {
          // The rest is left out; the open groups are closed.
          const ends: string[] = [];
          for (let level = inRow ? openTo : 0; level >= 1; level--) {
            ends.push(markText(cellMark(level)), markText(rowMark(level)));
            rows.push(level > 1 ? { left: 0, cells: [] } : (outer?.def ?? def));
          }
          out.push(text.slice(copied, i), ends.length ? `\\par ${ends.join("")}` : "");
          out.push("}".repeat(Math.max(0, depth)));
          return { text: out.join(""), rows, colours, cut: true };
        }
        break;
      case "cell":
        if (inRow) insert(start, i, `\\par ${markText(CELL)}`);
        break;
      case "row":
        if (inRow) {
          insert(start, i, markText(ROW));
          rows.push(def);
          inRow = false;
          openTo = 0;
        }
        break;
      default:
        if (word in cellSides) {
          side = cellSides[word];
          cell.borders[side] = { style: "solid", width: 0, colour: 0 };
        } else if (word in borderStyles) {
          if (side && cell.borders[side]) cell.borders[side]!.style = borderStyles[word];
        } else if (word in padSides) {
          cell.padding[padSides[word]] = n;
        } else if (/^brdr[tblr]$|^box$/.test(word)) {
          side = undefined;
        }
    }
  }
  out.push(text.slice(copied));
  return { text: out.join(""), rows, colours, cut: false };
}

/** The marks a rendered paragraph holds, taken out of its text. */
function takeMarks(el: Node): string[] {
  const found: string[] = [];
  const walker = (el.ownerDocument ?? document).createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const value = node.nodeValue ?? "";
    const hits = value.match(marks);
    if (!hits) continue;
    found.push(...hits);
    node.nodeValue = value.replace(marks, "");
  }
  return found;
}

function hasContent(el: Node): boolean {
  if ((el.textContent ?? "").length > 0) return true;
  return el instanceof Element && el.querySelector("img, svg") !== null;
}

const pt = (twips: number) => `${Math.round(twips * 5) / 100}pt`;

interface Building {
  defs: RowDef[];
  rows: Node[][][];
}

interface Open {
  table: Building;
  row: Node[][] | undefined;
  cell: Node[];
}

/** The rendered paragraphs with the marked rows gathered into tables, nested ones into their cells. */
export function gatherTables(elements: readonly Node[], marked: MarkedRtf, doc: Document = document): Node[] {
  const out: Node[] = [];
  let rowIndex = 0;
  // The open tables, outermost first.
  const open: Open[] = [];
  const place = (node: Node) => {
    const top = open[open.length - 1];
    if (top) top.cell.push(node);
    else out.push(node);
  };
  // A row without its end mark has no definition.
  const endRow = (at: Open, ended = true) => {
    if (at.cell.length) at.row!.push(at.cell);
    at.table.rows.push(at.row!);
    at.table.defs.push((ended && marked.rows[rowIndex++]) || { left: 0, cells: [] });
    at.row = undefined;
    at.cell = [];
  };
  // Tables deeper than `level` are ended, each into the cell around it.
  const closeTo = (level: number) => {
    while (open.length > level) {
      const done = open.pop()!;
      if (done.row) endRow(done, false);
      place(buildTable(done.table, marked.colours, doc));
    }
  };
  for (const el of elements) {
    const found = takeMarks(el);
    const kept = hasContent(el) || found.length === 0;
    if (kept) {
      // Content between the rows of a table ends that table.
      while (open.length && !open[open.length - 1].row) closeTo(open.length - 1);
      place(el);
    }
    for (const mark of found) {
      const { kind, level } = markOf(mark);
      if (kind === "start") {
        closeTo(level);
        while (open.length < level) {
          const parent = open[open.length - 1];
          if (parent && !parent.row) parent.row = [];
          open.push({ table: { defs: [], rows: [] }, row: undefined, cell: [] });
        }
        const at = open[level - 1];
        if (!at.row) at.row = [];
        at.cell = [];
        continue;
      }
      const at = open[level - 1];
      if (!at?.row) continue;
      closeTo(level);
      if (kind === "cell") {
        at.row.push(at.cell);
        at.cell = [];
      } else endRow(at);
    }
  }
  closeTo(0);
  return out;
}

function buildTable(building: Building, colours: (string | undefined)[], doc: Document): HTMLElement {
  const { rows, defs } = building;
  const first = defs[0] ?? { left: 0, cells: [] };
  // The grid: every cell edge of every row, so spans line up.
  const edges = new Set<number>();
  for (const def of defs) {
    edges.add(def.left);
    for (const cell of def.cells) edges.add(cell.right);
  }
  const grid = [...edges].filter((edge) => edge >= first.left).sort((a, b) => a - b);
  const table = doc.createElement("table");
  table.className = "rtf-table";
  if (grid.length > 1) {
    table.style.setProperty("width", pt(grid[grid.length - 1] - grid[0]));
    const columns = doc.createElement("colgroup");
    for (let i = 1; i < grid.length; i++) {
      const col = doc.createElement("col");
      col.style.setProperty("width", pt(grid[i] - grid[i - 1]));
      columns.append(col);
    }
    table.append(columns);
  }
  if (first.align === "center") table.style.setProperty("margin", "0 auto");
  else if (first.align === "right") table.style.setProperty("margin-left", "auto");
  else if (first.left > 0) table.style.setProperty("margin-left", pt(first.left));
  const body = doc.createElement("tbody");
  // Cells open for vertical merging, by the grid column they start at.
  const open = new Map<number, HTMLTableCellElement>();
  rows.forEach((cells, r) => {
    const def = defs[r];
    const tr = doc.createElement("tr");
    let left = def.left;
    let last: HTMLTableCellElement | undefined;
    cells.forEach((content, c) => {
      const cd = def.cells[c];
      const right = cd?.right ?? left;
      const from = grid.indexOf(left);
      const to = grid.indexOf(right);
      const span = from >= 0 && to > from ? to - from : 1;
      left = right;
      if (cd?.merged && last) {
        last.colSpan += span;
        return;
      }
      if (cd?.vMerged) {
        const above = open.get(from);
        if (above) {
          above.rowSpan += 1;
          return;
        }
      }
      const td = doc.createElement("td");
      if (span > 1) td.colSpan = span;
      if (cd) styleCell(td, cd, def, colours);
      td.append(...content);
      if (cd?.vMergeFirst) open.set(from, td);
      else open.delete(from);
      tr.append(td);
      last = td;
    });
    body.append(tr);
  });
  table.append(body);
  return table;
}

function styleCell(td: HTMLElement, cd: CellDef, def: RowDef, colours: (string | undefined)[]): void {
  for (const [side, border] of Object.entries(cd.borders)) {
    if (border.style === "none") continue;
    const colour = colours[border.colour] ?? "black";
    const width = border.width > 0 ? pt(Math.max(border.width, 5)) : "0.5pt";
    const style = border.style === "double" ? "double" : border.style;
    td.style.setProperty(`border-${side}`, `${width} ${style} ${colour}`);
  }
  const gap = def.gap ?? 108;
  for (const side of ["top", "right", "bottom", "left"] as const) {
    const given = cd.padding[side];
    const value = given ?? (side === "left" || side === "right" ? gap : 0);
    td.style.setProperty(`padding-${side}`, pt(value));
  }
  if (cd.shading !== undefined) {
    const colour = colours[cd.shading];
    if (colour) td.style.setProperty("background-color", colour);
  }
}
