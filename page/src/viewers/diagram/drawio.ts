// A plain drawing of a draw.io file's first page: boxes, ellipses, diamonds,
// labels and edges with arrowheads.
import { Inflate } from "fflate";
import { cutXmlElements, parseDocumentXmlOrNull, UNPACKS_TOO_LARGE } from "../host";
import { boundsOf, numberOr, svgArrowhead, svgColour, svgElement, svgFrame, svgText, type Point } from "./svg";

type Style = Map<string, string> & { shape?: string };

interface Cell {
  id: string;
  element: Element;
  label: string;
  style: Style;
  vertex: boolean;
  edge: boolean;
  parent: string | null;
  geometry: Element | null;
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

const FONT = "Helvetica, Arial, sans-serif";
const ARROW = 9;
const INPUT_STEP = 4096;

/** The most a packed page may unpack to: far more than any drawing's model, far less than the page's memory. */
export const DRAWIO_UNPACKED_BYTES = 32 * 1024 * 1024;
export const DRAWIO_TOO_LARGE = "It unpacks to more than 32 MB.";
/** The most cells drawn; the rest are counted in a note. */
export const DRAWIO_CELLS = 5000;

const CELL = new Set(["mxCell"]);

interface Model {
  model: Element;
  /** The cells of the whole model when its text was cut before the parse. */
  total?: number;
}

/** The text with its first model's cells past `most` cut off before it is parsed. */
function cutCells(text: string, most: number): { text: string; total?: number } {
  const cut = cutXmlElements(text, CELL, most, "mxGraphModel");
  return cut.cut ? { text: cut.text, total: cut.count } : { text };
}

/** Raw deflate in steps, failing once the output passes limit. */
export function inflateBounded(bytes: Uint8Array, limit: number, tooLarge = UNPACKS_TOO_LARGE): Uint8Array {
  const parts: Uint8Array[] = [];
  let length = 0;
  const inflate = new Inflate((chunk) => {
    length += chunk.length;
    if (length > limit) throw new RangeError(tooLarge);
    parts.push(chunk);
  });
  for (let at = 0; at < bytes.length; at += INPUT_STEP) {
    const end = Math.min(bytes.length, at + INPUT_STEP);
    inflate.push(bytes.subarray(at, end), end === bytes.length);
  }
  if (bytes.length === 0) inflate.push(bytes, true);
  const whole = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

/** The compressed page's model: Base64, raw deflate, UTF-8, URI escapes. */
function unpack(packed: string, limit: number, most: number): Model {
  let text: string;
  try {
    const binary = atob(packed);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    text = decodeURIComponent(new TextDecoder().decode(inflateBounded(bytes, limit, DRAWIO_TOO_LARGE)));
  } catch (error) {
    if (error instanceof RangeError && error.message === DRAWIO_TOO_LARGE) throw error;
    throw new Error("This diagram could not be unpacked.");
  }
  const cells = cutCells(text, most);
  const model = parseDocumentXmlOrNull(cells.text, "text/xml")?.getElementsByTagName("mxGraphModel")[0];
  if (!model) throw new Error("This diagram could not be unpacked.");
  return { model, total: cells.total };
}

function findModel(doc: Document, limit: number, most: number, total?: number): Model {
  const model = doc.getElementsByTagName("mxGraphModel")[0];
  if (model) return { model, total };
  const packed = doc.getElementsByTagName("diagram")[0]?.textContent?.trim();
  if (!packed) throw new Error("This diagram has no pages.");
  return unpack(packed, limit, most);
}

function parseStyle(text: string | null): Style {
  const style: Style = new Map();
  for (const entry of (text ?? "").split(";")) {
    if (entry === "") continue;
    const cut = entry.indexOf("=");
    if (cut === -1) style.shape ??= entry.trim();
    else style.set(entry.slice(0, cut).trim(), entry.slice(cut + 1).trim());
  }
  return style;
}

function readCells({ model, total }: Model, most: number): { cells: Map<string, Cell>; total: number } {
  const cells = new Map<string, Cell>();
  const all = model.getElementsByTagName("mxCell");
  for (const element of [...all].slice(0, most)) {
    const wrapper = element.parentElement;
    const wrapped = wrapper !== null && (wrapper.localName === "UserObject" || wrapper.localName === "object");
    const id = (wrapped ? wrapper.getAttribute("id") : element.getAttribute("id")) ?? "";
    const label = (wrapped ? wrapper.getAttribute("label") : element.getAttribute("value")) ?? "";
    const geometry = [...element.children].find((child) => child.localName === "mxGeometry") ?? null;
    const cell: Cell = {
      id,
      element,
      label,
      style: parseStyle(element.getAttribute("style")),
      vertex: element.getAttribute("vertex") === "1",
      edge: element.getAttribute("edge") === "1",
      parent: element.getAttribute("parent"),
      geometry,
    };
    if (!cells.has(id)) cells.set(id, cell);
  }
  return { cells, total: total ?? all.length };
}

/** A point; an absent coordinate is 0, one that is not a number makes it non-finite (dropped later). */
function point(element: Element | null | undefined): Point | null {
  if (!element) return null;
  const coordinate = (name: string) => numberOr(element.getAttribute(name), element.hasAttribute(name) ? NaN : 0);
  return { x: coordinate("x"), y: coordinate("y") };
}

function geometryPoint(geometry: Element | null, as: string): Point | null {
  if (!geometry) return null;
  return point([...geometry.children].find((c) => c.localName === "mxPoint" && c.getAttribute("as") === as));
}

/** Lines for a label; html labels through an inert parse, line breaks for br and ends of div and p. */
export function labelText(value: string, html: boolean): string {
  if (!html) return value;
  const body = new DOMParser().parseFromString(value, "text/html").body;
  let text = "";
  const walk = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE) text += node.textContent ?? "";
    else if (node.nodeType === Node.ELEMENT_NODE) {
      const name = (node as Element).localName;
      if (name === "br") text += "\n";
      node.childNodes.forEach(walk);
      if (name === "div" || name === "p") text += "\n";
    }
  };
  body.childNodes.forEach(walk);
  return text.replace(/\n+$/, "");
}

/** Vertex boxes in the page's coordinates; a parent chain that loops counts as no parent. */
function vertexBoxes(cells: Map<string, Cell>): Map<string, Box> {
  const boxes = new Map<string, Box>();
  const origin = (cell: Cell, seen: Set<string>): Point => {
    const parent = cell.parent === null ? undefined : cells.get(cell.parent);
    if (!parent || !parent.vertex || !parent.geometry || seen.has(parent.id)) return { x: 0, y: 0 };
    seen.add(parent.id);
    const above = origin(parent, seen);
    return {
      x: above.x + numberOr(parent.geometry.getAttribute("x"), 0),
      y: above.y + numberOr(parent.geometry.getAttribute("y"), 0),
    };
  };
  for (const cell of cells.values()) {
    if (!cell.vertex || !cell.geometry) continue;
    const at = origin(cell, new Set([cell.id]));
    boxes.set(cell.id, {
      x: at.x + numberOr(cell.geometry.getAttribute("x"), 0),
      y: at.y + numberOr(cell.geometry.getAttribute("y"), 0),
      width: Math.max(0, numberOr(cell.geometry.getAttribute("width"), 0)),
      height: Math.max(0, numberOr(cell.geometry.getAttribute("height"), 0)),
    });
  }
  return boxes;
}

const centre = (box: Box): Point => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

/** From the box's centre toward `toward`, onto the box's border. */
function onBorder(box: Box, toward: Point): Point {
  const c = centre(box);
  const dx = toward.x - c.x;
  const dy = toward.y - c.y;
  const factor = Math.min(box.width / 2 / Math.abs(dx), box.height / 2 / Math.abs(dy), 1);
  return { x: c.x + factor * dx, y: c.y + factor * dy };
}

/** An edge's own points are in its parent's coordinates, as a vertex's box is. */
function edgePoints(cell: Cell, boxes: Map<string, Box>): Point[] {
  const source = boxes.get(cell.element.getAttribute("source") ?? "");
  const target = boxes.get(cell.element.getAttribute("target") ?? "");
  const parent = cell.parent === null ? undefined : boxes.get(cell.parent);
  const placed = (p: Point | null): Point | null => (p && parent ? { x: p.x + parent.x, y: p.y + parent.y } : p);
  const start = source ? centre(source) : placed(geometryPoint(cell.geometry, "sourcePoint"));
  const end = target ? centre(target) : placed(geometryPoint(cell.geometry, "targetPoint"));
  const array = cell.geometry
    ? [...cell.geometry.children].find((c) => c.localName === "Array" && c.getAttribute("as") === "points")
    : undefined;
  const between = array
    ? [...array.children].filter((c) => c.localName === "mxPoint").map((c) => placed(point(c)))
    : [];
  const points = [start, ...between, end].filter(
    (p): p is Point => p !== null && Number.isFinite(p.x) && Number.isFinite(p.y),
  );
  if (points.length >= 2) {
    if (source) points[0] = onBorder(source, points[1]);
    if (target) points[points.length - 1] = onBorder(target, points[points.length - 2]);
  }
  return points;
}

/** Where an edge's label sits: the middle of its middle segment. */
function labelPoint(points: Point[]): Point {
  const i = Math.floor((points.length - 1) / 2);
  const a = points[i];
  const b = points[i + 1] ?? a;
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

function dash(style: Style): string | undefined {
  return style.get("dashed") === "1" ? "6 4" : undefined;
}

function drawEdgeLabel(root: Element, cell: Cell, at: Point) {
  const text = labelText(cell.label, cell.style.get("html") === "1");
  if (text === "") return;
  svgText(root, text, at.x, at.y - 4, numberOr(cell.style.get("fontSize"), 11), "middle", {
    fill: svgColour(cell.style.get("fontColor"), "#000000"),
    "font-family": FONT,
    stroke: "#ffffff",
    "stroke-width": 3,
    "paint-order": "stroke",
  });
}

function drawVertex(root: Element, cell: Cell, box: Box) {
  const { style } = cell;
  const shape = style.shape;
  const textOnly = shape === "text" || (style.get("strokeColor") === "none" && style.get("fillColor") === "none");
  const paint = {
    fill: svgColour(style.get("fillColor"), textOnly || shape === "text" ? "none" : "#ffffff"),
    stroke: svgColour(style.get("strokeColor"), textOnly ? "none" : "#000000"),
    "stroke-width": numberOr(style.get("strokeWidth"), 1),
    "stroke-dasharray": dash(style),
  };
  const { x, y, width, height } = box;
  if (!textOnly && shape !== "group") {
    if (shape === "ellipse" || shape === "doubleEllipse") {
      svgElement(root, "ellipse", { cx: x + width / 2, cy: y + height / 2, rx: width / 2, ry: height / 2, ...paint });
    } else if (shape === "rhombus") {
      const c = centre(box);
      svgElement(root, "polygon", {
        points: `${c.x},${y} ${x + width},${c.y} ${c.x},${y + height} ${x},${c.y}`,
        ...paint,
      });
    } else {
      const radius = style.get("rounded") === "1" ? Math.min(width, height) * 0.15 : undefined;
      svgElement(root, "rect", { x, y, width, height, rx: radius, ...paint });
    }
  }
  const text = labelText(cell.label, style.get("html") === "1");
  if (text === "") return;
  const size = numberOr(style.get("fontSize"), 12);
  const lines = text.split("\n").length;
  const baseline =
    shape === "swimlane" ? y + size * 1.3 : y + height / 2 - ((lines - 1) * size * 1.25) / 2 + size * 0.35;
  svgText(root, text, x + width / 2, baseline, size, "middle", {
    fill: svgColour(style.get("fontColor"), "#000000"),
    "font-family": FONT,
    "font-weight": numberOr(style.get("fontStyle"), 0) & 1 ? "bold" : undefined,
  });
}

/** The first page of a draw.io file as an SVG root element. */
export function drawDrawio(text: string, limit = DRAWIO_UNPACKED_BYTES): Element {
  return drawDrawioPart(text, limit).root;
}

/** The first page drawn, at most `most` of its cells, with a note when some were left out. */
export function drawDrawioPart(
  text: string,
  limit = DRAWIO_UNPACKED_BYTES,
  most = DRAWIO_CELLS,
): { root: Element; note?: string } {
  const cut = cutCells(text, most);
  const doc = parseDocumentXmlOrNull(cut.text, "text/xml");
  if (!doc) throw new Error("This diagram's XML is damaged.");
  const { cells, total } = readCells(findModel(doc, limit, most, cut.total), most);
  const boxes = vertexBoxes(cells);

  // A vertex whose parent is an edge is that edge's extra label.
  const edgeLabels = new Map<string, Cell[]>();
  for (const cell of cells.values()) {
    const parent = cell.parent === null ? undefined : cells.get(cell.parent);
    if (!cell.vertex || !parent?.edge) continue;
    boxes.delete(cell.id);
    edgeLabels.set(parent.id, [...(edgeLabels.get(parent.id) ?? []), cell]);
  }
  const edges = [...cells.values()].filter((c) => c.edge).map((cell) => ({ cell, points: edgePoints(cell, boxes) }));

  const corners = [...boxes.values()].flatMap((b) => [
    { x: b.x, y: b.y },
    { x: b.x + b.width, y: b.y + b.height },
  ]);
  const bounds = boundsOf([...corners, ...edges.flatMap((e) => e.points)]);
  if (!bounds) throw new Error("This diagram is empty.");
  const root = svgFrame(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, 20);

  for (const cell of cells.values()) {
    const box = boxes.get(cell.id);
    if (box) drawVertex(root, cell, box);
  }
  for (const { cell, points } of edges) {
    if (points.length < 2) continue;
    const { style } = cell;
    const stroke = svgColour(style.get("strokeColor"), "#000000");
    svgElement(root, "polyline", {
      points: points.map((p) => `${p.x},${p.y}`).join(" "),
      fill: "none",
      stroke,
      "stroke-width": numberOr(style.get("strokeWidth"), 1),
      "stroke-dasharray": dash(style),
    });
    const n = points.length;
    if (style.get("endArrow") !== "none") svgArrowhead(root, points[n - 2], points[n - 1], ARROW, stroke);
    const startArrow = style.get("startArrow");
    if (startArrow && startArrow !== "none") svgArrowhead(root, points[1], points[0], ARROW, stroke);
    const middle = labelPoint(points);
    drawEdgeLabel(root, cell, middle);
    for (const child of edgeLabels.get(cell.id) ?? []) {
      const offset = geometryPoint(child.geometry, "offset") ?? { x: 0, y: 0 };
      drawEdgeLabel(root, child, { x: middle.x + offset.x, y: middle.y + offset.y });
    }
  }
  if (total <= most) return { root };
  return {
    root,
    note: `Only the first ${most.toLocaleString("en-US")} of ${total.toLocaleString("en-US")} cells are drawn.`,
  };
}
