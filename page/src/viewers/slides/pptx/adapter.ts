// The one file that reads the PowerPoint package and pptxtojson's records.
import { zipSync } from "fflate";
import { parse } from "pptxtojson";
import { checkPackageXml, parseDocumentXml, unpackBounded } from "../../host";

// The records as this program reads them; pptxtojson's own types are looser.
export type PptxFill =
  | { type: "color"; value: string }
  | { type: "image"; value: { base64?: string } }
  | { type: "gradient"; value: { colors?: { color: string; pos: string }[]; path?: string; rot?: number } }
  | { type: "pattern"; value: { backgroundColor?: string; foregroundColor?: string } }
  | null
  | undefined;

export interface PptxBorder {
  borderWidth?: number;
  borderType?: string;
  borderColor?: string;
}

export interface PptxCell {
  text?: string;
  colSpan?: number;
  rowSpan?: number;
  hMerge?: number | boolean;
  vMerge?: number | boolean;
  fillColor?: string;
  fontColor?: string;
  fontBold?: boolean;
  vAlign?: string;
  borders?: { top?: PptxBorder; bottom?: PptxBorder; left?: PptxBorder; right?: PptxBorder };
}

export interface PptxRecord {
  type: string;
  id?: string;
  order?: number;
  left?: number;
  top?: number;
  width?: number;
  height?: number;
  rotate?: number;
  isFlipH?: boolean;
  isFlipV?: boolean;
  name?: string;
  content?: string;
  fill?: PptxFill;
  path?: string;
  pathViewBox?: { x: number; y: number; width: number; height: number };
  strokeOnly?: boolean;
  borderWidth?: number;
  borderColor?: string;
  borderType?: string;
  borderStrokeDasharray?: string;
  shadow?: { h: number; v: number; blur: number; color: string };
  vAlign?: string;
  textInset?: { l: number; t: number; r: number; b: number };
  isVertical?: boolean;
  wrap?: boolean;
  base64?: string;
  geom?: string;
  rect?: { t?: number; b?: number; l?: number; r?: number };
  colWidths?: number[];
  rowHeights?: number[];
  data?: unknown;
  chartType?: string;
  colors?: (string | undefined | null)[];
  elements?: PptxRecord[];
  picBase64?: string;
  text?: string;
}

export interface PptxSlideRecord {
  fill?: PptxFill;
  elements: PptxRecord[];
  layoutElements: PptxRecord[];
  note?: string;
}

export interface PptxSlide {
  record: PptxSlideRecord;
  /** The text of the slide's title placeholder, "" when it has none. */
  placeholderTitle: string;
  /** The master's records, then the layout's, each in reader order. */
  master: PptxRecord[];
  layout: PptxRecord[];
}

export interface PptxPresentation {
  width: number;
  height: number;
  slides: PptxSlide[];
}

const P = "http://schemas.openxmlformats.org/presentationml/2006/main";
const A = "http://schemas.openxmlformats.org/drawingml/2006/main";
const R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const CT = "http://schemas.openxmlformats.org/package/2006/content-types";
const REL = "http://schemas.openxmlformats.org/package/2006/relationships";
const SLIDE_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

const decoder = new TextDecoder();

function xmlOf(files: ReadonlyMap<string, Uint8Array>, name: string): Document | null {
  const bytes = files.get(name);
  return bytes ? parseDocumentXml(decoder.decode(bytes)) : null;
}

function partNumber(name: string): number {
  const m = /(\d+)\.xml$/.exec(name);
  return m ? Number(m[1]) : 0;
}

/** The slide parts as the reader takes them: the slide overrides, by the number in the name. */
export function slideParts(contentTypes: Document): string[] {
  return Array.from(contentTypes.getElementsByTagNameNS(CT, "Override"))
    .filter((o) => o.getAttribute("ContentType") === SLIDE_TYPE)
    .map((o) => (o.getAttribute("PartName") ?? "").replace(/^\//, ""))
    .sort((a, b) => partNumber(a) - partNumber(b));
}

/** A relationship target as a part name, relative to the part that holds it. */
export function resolveTarget(from: string, target: string): string {
  if (target.startsWith("/")) return target.slice(1);
  const parts = from.split("/").slice(0, -1);
  for (const piece of target.split("/")) {
    if (piece === "..") parts.pop();
    else if (piece !== "." && piece !== "") parts.push(piece);
  }
  return parts.join("/");
}

function relsName(part: string): string {
  const slash = part.lastIndexOf("/");
  return `${part.slice(0, slash + 1)}_rels/${part.slice(slash + 1)}.rels`;
}

function relationships(rels: Document | null, from: string): { id: string; type: string; part: string }[] {
  if (!rels) return [];
  return Array.from(rels.getElementsByTagNameNS(REL, "Relationship")).map((r) => ({
    id: r.getAttribute("Id") ?? "",
    type: r.getAttribute("Type") ?? "",
    part: resolveTarget(from, r.getAttribute("Target") ?? ""),
  }));
}

/**
 * The order in which to show the reader's slides: the presentation's slide
 * list, then the parts it leaves out in reader order. The reader's order
 * when there is no usable list.
 */
export function slideOrder(parts: readonly string[], presentation: Document | null, rels: Document | null): number[] {
  const natural = parts.map((_, i) => i);
  if (!presentation) return natural;
  const byId = new Map(relationships(rels, "ppt/presentation.xml").map((r) => [r.id, r.part]));
  const listed = Array.from(presentation.getElementsByTagNameNS(P, "sldId"))
    .map((s) => byId.get(s.getAttributeNS(R, "id") ?? ""))
    .map((part) => (part ? parts.indexOf(part) : -1))
    .filter((i, k, all) => i >= 0 && all.indexOf(i) === k);
  if (listed.length === 0) return natural;
  return [...listed, ...natural.filter((i) => !listed.includes(i))];
}

/** Paragraphs' text with a space per paragraph and break, collapsed. */
function drawingText(el: Element): string {
  const parts: string[] = [];
  for (const p of Array.from(el.getElementsByTagNameNS(A, "p"))) {
    for (const node of Array.from(p.getElementsByTagNameNS(A, "*"))) {
      if (node.localName === "t") parts.push(node.textContent ?? "");
      else if (node.localName === "br") parts.push(" ");
    }
    parts.push(" ");
  }
  return parts.join("").replace(/\s+/g, " ").trim();
}

function directChild(el: Element, local: string): Element | null {
  for (let c = el.firstElementChild; c; c = c.nextElementSibling)
    if (c.namespaceURI === P && c.localName === local) return c;
  return null;
}

function placeholderOf(shape: Element): Element | null {
  const nv = shape.firstElementChild; // nvSpPr, nvPicPr, nvGraphicFramePr, nvGrpSpPr, nvCxnSpPr
  const nvPr = nv && directChild(nv, "nvPr");
  return nvPr ? directChild(nvPr, "ph") : null;
}

/** The text of the first title placeholder (title, ctrTitle) that has any. */
export function placeholderTitle(slide: Document | null): string {
  if (!slide) return "";
  for (const sp of Array.from(slide.getElementsByTagNameNS(P, "sp"))) {
    const type = placeholderOf(sp)?.getAttribute("type");
    if (type !== "title" && type !== "ctrTitle") continue;
    const text = drawingText(sp);
    if (text) return text;
  }
  return "";
}

const shapeTags = new Set(["sp", "pic", "graphicFrame", "grpSp", "cxnSp"]);

/** The cNvPr ids of a part's top-level shapes that are not placeholders, repeats kept. */
export function ownShapeIds(part: Document | null): string[] {
  const tree = part?.getElementsByTagNameNS(P, "spTree")[0];
  if (!tree) return [];
  const ids: string[] = [];
  for (let c = tree.firstElementChild; c; c = c.nextElementSibling) {
    if (c.namespaceURI !== P || !shapeTags.has(c.localName) || placeholderOf(c)) continue;
    const cNvPr = c.firstElementChild && directChild(c.firstElementChild, "cNvPr");
    const id = cNvPr?.getAttribute("id");
    if (id) ids.push(id);
  }
  return ids;
}

/**
 * Splits layoutElements, which list the layout's records and then the
 * master's: a record is the layout's while its id still has an unused
 * occurrence among the layout part's shape ids.
 */
export function splitLayers(
  records: readonly PptxRecord[],
  layoutIds: readonly string[],
): { master: PptxRecord[]; layout: PptxRecord[] } {
  const left = new Map<string, number>();
  for (const id of layoutIds) left.set(id, (left.get(id) ?? 0) + 1);
  const master: PptxRecord[] = [];
  const layout: PptxRecord[] = [];
  for (const record of records) {
    const n = left.get(record.id ?? "") ?? 0;
    if (n > 0) {
      left.set(record.id ?? "", n - 1);
      layout.push(record);
    } else master.push(record);
  }
  return { master, layout };
}

const LAYOUT_REL = "/slideLayout";

export interface ReadOptions {
  limit?: number;
}

/** Unpacks with the size bound, checks its XML, hands pptxtojson a stored copy, and adds what it leaves out. */
export async function readPresentation(bytes: Uint8Array, options: ReadOptions = {}): Promise<PptxPresentation> {
  const files = unpackBounded(bytes, { limit: options.limit });
  // The reader parses the XML members itself: each has passed the XML door first.
  checkPackageXml(files);
  const contentTypes = xmlOf(files, "[Content_Types].xml");
  if (!contentTypes) throw new Error("There is no [Content_Types].xml in this file.");
  if (!files.has("ppt/presentation.xml")) throw new Error("There is no ppt/presentation.xml in this file.");
  // Stored members: the reader only copies, and every size is true.
  const stored = zipSync(Object.fromEntries(files), { level: 0 });
  const buffer = stored.buffer.slice(stored.byteOffset, stored.byteOffset + stored.byteLength) as ArrayBuffer;
  const result = (await parse(buffer, {
    imageMode: "base64",
    videoMode: "none",
    audioMode: "none",
  })) as unknown as { slides: PptxSlideRecord[]; size: { width: number; height: number } };

  const parts = slideParts(contentTypes);
  const order = slideOrder(
    parts,
    xmlOf(files, "ppt/presentation.xml"),
    xmlOf(files, "ppt/_rels/presentation.xml.rels"),
  );
  const records = result.slides ?? [];
  const slides: PptxSlide[] = [];
  const indices = records.length === parts.length ? order : records.map((_, i) => i);
  for (const i of indices) {
    const record = records[i];
    const part = parts[i];
    const xml = part ? xmlOf(files, part) : null;
    const layoutPart = part
      ? relationships(xmlOf(files, relsName(part)), part).find((r) => r.type.endsWith(LAYOUT_REL))?.part
      : undefined;
    const layers = splitLayers(record.layoutElements ?? [], ownShapeIds(layoutPart ? xmlOf(files, layoutPart) : null));
    slides.push({ record, placeholderTitle: placeholderTitle(xml), ...layers });
  }
  return { width: result.size?.width || 720, height: result.size?.height || 540, slides };
}
