// The row layout of a table from the CREATE text kept in a SQLite schema.
// Anything not plainly understood gives undefined.

interface Token {
  kind: "word" | "name" | "string" | "number" | "punct";
  /** The text, unquoted. */
  text: string;
  /** A comment stands right before it. */
  afterComment: boolean;
}

export interface TableLayout {
  columns: string[];
  /** The column that holds the rowid, or -1. */
  rowidColumn: number;
  /** Columns whose integers read back as reals. */
  real: boolean[];
  /** The most columns of one UNIQUE or PRIMARY KEY constraint, whose index SQLite makes. */
  keyWidth: number;
}

const isWordStart = (c: string) => /[A-Za-z_]/.test(c) || c.charCodeAt(0) >= 0x80;
const isWordPart = (c: string) => /[A-Za-z0-9_$]/.test(c) || c.charCodeAt(0) >= 0x80;
/** ASCII-only upper case, as SQLite compares keywords and names. */
export const asciiUpper = (s: string) => s.replace(/[a-z]+/g, (m) => m.toUpperCase());

function tokenize(sql: string): Token[] | undefined {
  const out: Token[] = [];
  let afterComment = false;
  let i = 0;
  const quoted = (close: string, doubled: boolean): string | undefined => {
    let text = "";
    for (let j = i + 1; j < sql.length; j++) {
      if (sql[j] !== close) continue;
      if (doubled && sql[j + 1] === close) {
        text += sql.slice(i + 1, j + 1);
        i = ++j;
        continue;
      }
      text += sql.slice(i + 1, j);
      i = j + 1;
      return text;
    }
    return undefined;
  };
  while (i < sql.length) {
    const c = sql[i];
    if (/\s/.test(c)) {
      i++;
      continue;
    }
    if (c === "-" && sql[i + 1] === "-") {
      const end = sql.indexOf("\n", i);
      i = end < 0 ? sql.length : end + 1;
      afterComment = true;
      continue;
    }
    if (c === "/" && sql[i + 1] === "*") {
      const end = sql.indexOf("*/", i + 2);
      if (end < 0) return undefined;
      i = end + 2;
      afterComment = true;
      continue;
    }
    let token: Token;
    if (c === '"' || c === "`" || c === "[" || c === "'") {
      const text = quoted(c === "[" ? "]" : c, c !== "[");
      if (text === undefined) return undefined;
      token = { kind: c === "'" ? "string" : "name", text, afterComment };
    } else if (isWordStart(c)) {
      let j = i + 1;
      while (j < sql.length && isWordPart(sql[j])) j++;
      token = { kind: "word", text: sql.slice(i, j), afterComment };
      i = j;
    } else if (/[0-9]/.test(c) || (c === "." && /[0-9]/.test(sql[i + 1] ?? ""))) {
      let j = i + 1;
      while (j < sql.length && /[0-9A-Za-z_.]/.test(sql[j])) j++;
      token = { kind: "number", text: sql.slice(i, j), afterComment };
      i = j;
    } else {
      token = { kind: "punct", text: c, afterComment };
      i++;
    }
    out.push(token);
    afterComment = false;
  }
  return out;
}

const isWord = (t: Token | undefined, w: string) => t?.kind === "word" && asciiUpper(t.text) === w;
const isPunct = (t: Token | undefined, p: string) => t?.kind === "punct" && t.text === p;
const isName = (t: Token | undefined) => t !== undefined && t.kind !== "number" && t.kind !== "punct";

/** Splits tokens[from..] at top-level commas up to the ")" closing tokens[from - 1]; gives the items and the index after ")". */
function group(tokens: Token[], from: number): [Token[][], number] | undefined {
  const items: Token[][] = [];
  let item: Token[] = [];
  let depth = 0;
  for (let i = from; i < tokens.length; i++) {
    const t = tokens[i];
    if (isPunct(t, "(")) depth++;
    else if (isPunct(t, ")") && depth-- === 0) {
      items.push(item);
      return items.some((x) => x.length === 0) ? undefined : [items, i + 1];
    } else if (isPunct(t, ",") && depth === 0) {
      items.push(item);
      item = [];
      continue;
    }
    item.push(t);
  }
  return undefined;
}

/** Skips CREATE ... <kind> [IF NOT EXISTS] [schema.]name; gives the index after it. */
function head(t: Token[], kinds: string[][]): number | undefined {
  if (!isWord(t[0], "CREATE")) return undefined;
  let i = 1;
  const kind = kinds.find((k) => k.every((w, j) => isWord(t[i + j], w)));
  if (!kind) return undefined;
  i += kind.length;
  if (isWord(t[i], "IF")) {
    if (!isWord(t[i + 1], "NOT") || !isWord(t[i + 2], "EXISTS")) return undefined;
    i += 3;
  }
  if (!isName(t[i++])) return undefined;
  if (isPunct(t[i], ".")) {
    if (!isName(t[i + 1])) return undefined;
    i += 2;
  }
  return i;
}

const TABLE_CONSTRAINT = new Set(["CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"]);
const COLUMN_CONSTRAINT = new Set([
  "CONSTRAINT",
  "PRIMARY",
  "NOT",
  "NULL",
  "UNIQUE",
  "CHECK",
  "DEFAULT",
  "COLLATE",
  "REFERENCES",
  "GENERATED",
  "AS",
]);

/** Reals by SQLite's affinity rules: no INT, CHAR, CLOB, TEXT or BLOB, and REAL, FLOA or DOUB. */
function realAffinity(type: string): boolean {
  if (/INT|CHAR|CLOB|TEXT|BLOB/.test(type)) return false;
  return /REAL|FLOA|DOUB/.test(type);
}

export function parseCreateTable(sql: string): TableLayout | undefined {
  const t = tokenize(sql);
  if (!t) return undefined;
  const start = head(t, [["TABLE"], ["TEMP", "TABLE"], ["TEMPORARY", "TABLE"]]);
  if (start === undefined || !isPunct(t[start], "(")) return undefined;
  const body = group(t, start + 1);
  if (!body) return undefined;
  const [items, end] = body;
  // Table options: only STRICT keeps the rows plain.
  if (end < t.length) {
    const options = group([...t.slice(end), { kind: "punct", text: ")", afterComment: false }], 0);
    if (!options || !options[0].every((o) => o.length === 1 && isWord(o[0], "STRICT"))) return undefined;
  }

  const layout: TableLayout = { columns: [], rowidColumn: -1, real: [], keyWidth: 0 };
  const types: string[] = [];
  let key = -1;
  let keys = 0;
  let constraints = false;
  for (const item of items) {
    if (item[0].kind === "word" && TABLE_CONSTRAINT.has(asciiUpper(item[0].text))) {
      constraints = true;
      let i = 0;
      if (isWord(item[0], "CONSTRAINT")) {
        if (!isName(item[1])) return undefined;
        i = 2;
      }
      const primary = isWord(item[i], "PRIMARY");
      if (!primary && !isWord(item[i], "UNIQUE")) continue;
      i += primary ? 2 : 1;
      if ((primary && !isWord(item[i - 1], "KEY")) || !isPunct(item[i], "(")) return undefined;
      const list = group(item, i + 1);
      if (!list) return undefined;
      layout.keyWidth = Math.max(layout.keyWidth, list[0].length);
      if (!primary) continue;
      keys++;
      if (list[0].length > 1) continue;
      const [col, ...rest] = list[0][0];
      if (!isName(col) || rest.length > 1 || (rest.length === 1 && !isWord(rest[0], "ASC"))) return undefined;
      key = layout.columns.findIndex((c) => asciiUpper(c) === asciiUpper(col.text));
      if (key < 0) return undefined;
      continue;
    }
    if (constraints || !isName(item[0])) return undefined;
    layout.columns.push(item[0].text);
    let i = 1;
    const words: string[] = [];
    while (item[i]?.kind === "word" && !COLUMN_CONSTRAINT.has(asciiUpper(item[i].text))) {
      if (i > 1 && item[i].afterComment) return undefined;
      words.push(asciiUpper(item[i++].text));
    }
    let type = words.join(" ");
    if (isPunct(item[i], "(")) {
      const args = group(item, i + 1);
      if (!words.length || !args || item[i].afterComment) return undefined;
      const flat = args[0].flat();
      if (flat.some((a) => a.kind !== "number" && !isPunct(a, "+") && !isPunct(a, "-"))) return undefined;
      type += "(" + args[0].map((a) => a.map((x) => x.text).join("")).join(",") + ")";
      i = args[1];
    }
    if (i < item.length && !(item[i].kind === "word" && COLUMN_CONSTRAINT.has(asciiUpper(item[i].text))))
      return undefined;
    let depth = 0;
    for (; i < item.length; i++) {
      const x = item[i];
      if (isPunct(x, "(")) depth++;
      else if (isPunct(x, ")")) depth--;
      else if (depth > 0 || x.kind !== "word") continue;
      else if (isWord(x, "AS") || isWord(x, "GENERATED")) return undefined;
      else if (isWord(x, "UNIQUE")) layout.keyWidth = Math.max(layout.keyWidth, 1);
      else if (isWord(x, "PRIMARY")) {
        if (!isWord(item[i + 1], "KEY") || isWord(item[i + 2], "DESC")) return undefined;
        layout.keyWidth = Math.max(layout.keyWidth, 1);
        key = layout.columns.length - 1;
        keys++;
      }
    }
    types.push(type);
    layout.real.push(realAffinity(type));
  }
  if (keys > 1 || layout.columns.length === 0) return undefined;
  if (key >= 0 && types[key] === "INTEGER") layout.rowidColumn = key;
  return layout;
}

/** The column count of a CREATE INDEX text; 0 for a partial index, which a full scan never uses. */
export function indexWidth(sql: string): number | undefined {
  const t = tokenize(sql);
  if (!t) return undefined;
  const i = head(t, [["INDEX"], ["UNIQUE", "INDEX"]]);
  if (i === undefined || !isWord(t[i], "ON") || !isName(t[i + 1]) || !isPunct(t[i + 2], "(")) return undefined;
  const list = group(t, i + 3);
  if (!list) return undefined;
  if (list[1] === t.length) return list[0].length;
  return isWord(t[list[1]], "WHERE") ? 0 : undefined;
}
