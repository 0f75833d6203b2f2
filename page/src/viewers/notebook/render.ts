// A notebook's JSON to a tree of cells. Elements are made in an inert
// document and texts go in as text, so nothing in the notebook becomes
// markup except what passed the cleaner (Markdown cells, HTML outputs).
import { ACTIVE_TAGS, cleanHtml, placePicture } from "../host";
import { renderMarkdown } from "../host/markdown/render";
import { base64OfText } from "../host/base64";

export interface RenderedNotebook {
  tree: DocumentFragment;
  cells: number;
  kernel: string;
}

type Json = unknown;
type JsonObject = Record<string, Json>;

const rasterTypes = ["image/png", "image/jpeg", "image/gif", "image/webp"];
const base64 = /^[A-Za-z0-9+/]*={0,2}$/;
const colourSequence = /\x1b\[[0-9;]*[A-Za-z]/g;

/** Tags and attributes an HTML output may not carry. */
const htmlOutputForbidden = ["style", ...ACTIVE_TAGS];

function isObject(value: Json): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A field that may be a text or a list of texts, joined without separator. */
function joined(value: Json): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map((part) => (typeof part === "string" ? part : "")).join("");
  return "";
}

/** Base64 data without white space, or undefined when it is not base64. */
function cleanBase64(value: Json): string | undefined {
  const data = joined(value).replace(/\s+/g, "");
  return data !== "" && base64.test(data) ? data : undefined;
}

function listOf(value: Json): Json[] {
  return Array.isArray(value) ? value : [];
}

class Builder {
  readonly doc = document.implementation.createHTMLDocument("");

  constructor(public outputsLeft: number) {}

  el(tag: string, className: string, text?: string): HTMLElement {
    const node = this.doc.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  picture(src: string): HTMLElement {
    const img = this.el("img", "notebook-picture");
    img.setAttribute("alt", "");
    placePicture(img, src);
    return img;
  }
}

/** The most cells, and outputs in all, a notebook shows: building more holds the page too long. */
export const NOTEBOOK_LIMITS = { cells: 1000, outputs: 1000 };

/** Renders a notebook's text; throws on invalid JSON. */
export function renderNotebook(text: string, folder: string, limits = NOTEBOOK_LIMITS): RenderedNotebook {
  const notebook: Json = JSON.parse(text);
  const root = isObject(notebook) ? notebook : {};
  const cells = Array.isArray(root.cells)
    ? root.cells
    : listOf(root.worksheets).flatMap((sheet) => (isObject(sheet) ? listOf(sheet.cells) : []));
  const metadata = isObject(root.metadata) ? root.metadata : {};
  const info = isObject(metadata.language_info) ? metadata.language_info : {};
  const spec = isObject(metadata.kernelspec) ? metadata.kernelspec : {};
  const language = String(
    (typeof info.name === "string" && info.name) || (typeof spec.language === "string" && spec.language) || "python",
  ).toLowerCase();
  const kernel = typeof spec.display_name === "string" && spec.display_name ? spec.display_name : language;

  const b = new Builder(limits.outputs);
  const tree = b.doc.createDocumentFragment();
  const shown = Math.min(cells.length, limits.cells);
  for (let i = 0; i < shown; i++) tree.append(renderCell(b, isObject(cells[i]) ? cells[i] : {}, language, folder));
  if (shown < cells.length) tree.append(b.el("p", "notebook-more", notShown(cells.length - shown, "cell")));
  return { tree, cells: cells.length, kernel };
}

/** The viewer's sentence for what it leaves out. */
function notShown(count: number, what: string): string {
  const n = count.toLocaleString("en-US");
  return count === 1 ? `1 more ${what} is not shown.` : `${n} more ${what}s are not shown.`;
}

function renderCell(b: Builder, cell: JsonObject, language: string, folder: string): Node {
  const source = joined(cell.source ?? cell.input);
  if (cell.cell_type === "markdown") {
    const section = b.el("section", "notebook-cell notebook-markdown markdown markdown-body");
    section.append(b.doc.importNode(renderMarkdown(withAttachments(source, cell.attachments), folder), true));
    return section;
  }
  if (cell.cell_type === "raw") {
    const section = b.el("section", "notebook-cell");
    section.append(b.el("pre", "notebook-text", source));
    return section;
  }
  const count = cell.execution_count !== undefined ? cell.execution_count : cell.prompt_number;
  const shown = typeof count === "number" && Number.isFinite(count) ? String(count) : " ";
  const section = b.el("section", "notebook-cell notebook-code");
  const input = b.el("div", "notebook-row");
  const pre = b.el("pre", "notebook-source");
  pre.append(b.el("code", `language-${language}`, source));
  input.append(b.el("span", "notebook-prompt", `In [${shown}]:`), pre);
  section.append(input);

  // Outputs are built while the notebook's budget lasts; the rest are counted.
  const given = listOf(cell.outputs);
  const built = Math.min(given.length, b.outputsLeft);
  b.outputsLeft -= built;
  const outputs = given
    .slice(0, built)
    .map((output) => renderOutput(b, isObject(output) ? output : {}, folder))
    .filter((node): node is Node => node !== null);
  if (built < given.length) outputs.push(b.el("p", "notebook-more", notShown(given.length - built, "output")));
  if (outputs.length > 0) {
    const row = b.el("div", "notebook-row");
    const numbered = typeof count === "number" && Number.isFinite(count) && count !== 0;
    const block = b.el("div", "notebook-outputs");
    block.append(...outputs);
    row.append(b.el("span", "notebook-prompt", numbered ? `Out [${count}]:` : ""), block);
    section.append(row);
  }
  return section;
}

/** Every "attachment:<name>" of a picture attachment becomes its data address. */
function withAttachments(source: string, attachments: Json): string {
  if (!isObject(attachments)) return source;
  let text = source;
  for (const [name, bundle] of Object.entries(attachments)) {
    if (!isObject(bundle)) continue;
    const type = Object.keys(bundle).find((t) => rasterTypes.includes(t));
    const data = type && cleanBase64(bundle[type]);
    if (type && data) text = text.split(`attachment:${name}`).join(`data:${type};base64,${data}`);
  }
  return text;
}

function renderOutput(b: Builder, output: JsonObject, folder: string): Node | null {
  if (output.output_type === "stream") {
    const stderr = output.name === "stderr";
    const text = joined(output.text).replace(colourSequence, "");
    return b.el("pre", stderr ? "notebook-text notebook-stderr" : "notebook-text", text);
  }
  if (output.output_type === "error") {
    const traceback = Array.isArray(output.traceback)
      ? output.traceback.map((line) => (typeof line === "string" ? line : "")).join("\n")
      : `${String(output.ename ?? "")}: ${String(output.evalue ?? "")}`;
    return b.el("pre", "notebook-text notebook-error", traceback.replace(colourSequence, ""));
  }
  return isObject(output.data) ? renderData(b, output.data, folder) : null;
}

function renderData(b: Builder, data: JsonObject, folder: string): Node | null {
  for (const type of rasterTypes) {
    const payload = type in data ? cleanBase64(data[type]) : undefined;
    if (payload) return b.picture(`data:${type};base64,${payload}`);
  }
  if ("image/svg+xml" in data)
    return b.picture(`data:image/svg+xml;base64,${base64OfText(joined(data["image/svg+xml"]))}`);
  if ("text/html" in data) {
    const block = b.el("div", "notebook-html");
    block.append(
      b.doc.importNode(
        cleanHtml(joined(data["text/html"]), { forbidTags: htmlOutputForbidden, forbidAttr: ["style"] }),
        true,
      ),
    );
    return block;
  }
  if ("text/markdown" in data) {
    const block = b.el("div", "markdown markdown-body");
    block.append(b.doc.importNode(renderMarkdown(joined(data["text/markdown"]), folder), true));
    return block;
  }
  if ("text/latex" in data) return b.el("pre", "notebook-text", joined(data["text/latex"]));
  if ("application/json" in data)
    return b.el("pre", "notebook-text", JSON.stringify(data["application/json"], null, 2));
  if ("text/plain" in data) return b.el("pre", "notebook-text", joined(data["text/plain"]));
  return null;
}
