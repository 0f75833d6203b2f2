// Polygons, polylines, paths, lines and connectors of an OpenDocument
// presentation: an SVG drawn over the shape's box, with its fill and line.
import { attr, isElement, odpLength, type PropertyMap } from "../host";
import { slideElement, type SlideBox } from "./deck";

const SVG = "http://www.w3.org/2000/svg";
const colour = /^#[0-9a-fA-F]{6}$/;
const number = /^-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?$/i;
/** Path data of commands and numbers only. */
const pathData = /^[MmLlHhVvCcSsQqTtAaZz0-9eE.,+\-\s]*$/;
const MAX_POINTS = 100_000;

interface ViewBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface VectorShape {
  el: HTMLElement;
  /** Where it goes when the shape gives no transform, in points. */
  box: SlideBox;
}

function viewBoxOf(el: Element): ViewBox | undefined {
  const parts = (attr(el, "svg", "viewBox") ?? "").trim().split(/[\s,]+/);
  if (parts.length !== 4 || !parts.every((p) => number.test(p))) return undefined;
  const [x, y, width, height] = parts.map(Number);
  return width > 0 && height > 0 ? { x, y, width, height } : undefined;
}

function pointsOf(el: Element): string | undefined {
  const values = (attr(el, "draw", "points") ?? "").trim().split(/[\s,]+/);
  if (values.length < 4 || values.length % 2 || values.length > MAX_POINTS * 2) return undefined;
  if (!values.every((v) => number.test(v))) return undefined;
  const pairs: string[] = [];
  for (let i = 0; i < values.length; i += 2) pairs.push(`${Number(values[i])},${Number(values[i + 1])}`);
  return pairs.join(" ");
}

function strokeOf(shape: SVGElement, g: PropertyMap): void {
  const stroke = g["stroke"] ?? "solid";
  if (stroke === "none") {
    shape.setAttribute("stroke", "none");
    return;
  }
  const strokeColour = g["stroke-color"];
  shape.setAttribute("stroke", strokeColour && colour.test(strokeColour) ? strokeColour : "#3465a4");
  // A zero width is the thinnest line the screen draws.
  shape.setAttribute("stroke-width", `${Math.max(0.75, odpLength(g["stroke-width"]))}pt`);
  shape.setAttribute("vector-effect", "non-scaling-stroke");
  if (stroke === "dash") shape.setAttribute("stroke-dasharray", "4 3");
  const opacity = parseFloat(g["stroke-opacity"] ?? "");
  if (Number.isFinite(opacity)) shape.setAttribute("stroke-opacity", String(Math.min(1, opacity / 100)));
}

function fillOf(shape: SVGElement, g: PropertyMap, styles: Document[]): void {
  const fill = g["fill"] ?? "solid";
  let value: string | undefined;
  if (fill === "solid") value = g["fill-color"] ?? "#729fcf";
  else if (fill === "gradient") value = gradientColour(g["fill-gradient-name"], styles) ?? g["fill-color"];
  else if (fill !== "none") value = g["fill-color"];
  shape.setAttribute("fill", value && colour.test(value) ? value : "none");
  const opacity = parseFloat(g["opacity"] ?? "");
  if (Number.isFinite(opacity)) shape.setAttribute("fill-opacity", String(Math.min(1, opacity / 100)));
}

/** A gradient's start colour: the shape is filled plainly with it. */
function gradientColour(name: string | undefined, styles: Document[]): string | undefined {
  if (!name) return undefined;
  for (const doc of styles) {
    for (const gradient of Array.from(doc.getElementsByTagNameNS(attrNs.draw, "gradient"))) {
      if (attr(gradient, "draw", "name") === name) return attr(gradient, "draw", "start-color") ?? undefined;
    }
  }
  return undefined;
}

const attrNs = { draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" };

function svgBox(view: ViewBox): SVGSVGElement {
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("class", "slide-outline");
  svg.setAttribute("viewBox", `${view.x} ${view.y} ${view.width} ${view.height}`);
  svg.setAttribute("preserveAspectRatio", "none");
  return svg;
}

/** Whether an element is one of the shapes drawn here. */
export function isVectorShape(el: Element): boolean {
  return ["polygon", "polyline", "path", "line", "connector"].some((name) => isElement(el, "draw", name));
}

/**
 * The drawn shape and its box; undefined when its geometry cannot be read.
 * styles are the documents gradients are looked up in.
 */
export function drawVectorShape(el: Element, g: PropertyMap, styles: Document[]): VectorShape | undefined {
  const box = slideElement("div", "slide-shape");
  const isLine = isElement(el, "draw", "line");
  const isConnector = isElement(el, "draw", "connector");
  const d = attr(el, "svg", "d");
  if (isLine || (isConnector && !(d && viewBoxOf(el)))) {
    const ends = ["x1", "y1", "x2", "y2"].map((name) => attr(el, "svg", name));
    if (!ends.every((end) => end && number.test(end.replace(/[a-z]+$/i, "")))) return undefined;
    const [x1, y1, x2, y2] = ends.map(odpLength);
    const left = Math.min(x1, x2);
    const top = Math.min(y1, y2);
    const width = Math.abs(x2 - x1);
    const height = Math.abs(y2 - y1);
    const svg = svgBox({ x: left, y: top, width: width || 1, height: height || 1 });
    const line = document.createElementNS(SVG, "line");
    for (const [name, value] of [
      ["x1", x1],
      ["y1", y1],
      ["x2", x2],
      ["y2", y2],
    ] as const)
      line.setAttribute(name, String(value));
    strokeOf(line, g);
    svg.append(line);
    box.append(svg);
    return { el: box, box: { left, top, width, height } };
  }
  const view = viewBoxOf(el);
  if (!view) return undefined;
  let shape: SVGElement;
  if (isElement(el, "draw", "polygon") || isElement(el, "draw", "polyline")) {
    const points = pointsOf(el);
    if (!points) return undefined;
    shape = document.createElementNS(SVG, isElement(el, "draw", "polygon") ? "polygon" : "polyline");
    shape.setAttribute("points", points);
  } else {
    if (!d || !pathData.test(d) || d.length > MAX_POINTS * 8) return undefined;
    shape = document.createElementNS(SVG, "path");
    shape.setAttribute("d", d);
  }
  const open = isElement(el, "draw", "polyline") || isConnector;
  if (open) shape.setAttribute("fill", "none");
  else fillOf(shape, g, styles);
  strokeOf(shape, g);
  const svg = svgBox(view);
  svg.append(shape);
  box.append(svg);
  if (isConnector) {
    // A connector's path and view box are in the page's own units.
    const toPt = (v: number) => (v * 72) / 2540;
    return {
      el: box,
      box: { left: toPt(view.x), top: toPt(view.y), width: toPt(view.width), height: toPt(view.height) },
    };
  }
  const left = odpLength(attr(el, "svg", "x"));
  const top = odpLength(attr(el, "svg", "y"));
  const width = odpLength(attr(el, "svg", "width"));
  const height = odpLength(attr(el, "svg", "height"));
  if (!(width > 0 || height > 0)) return undefined;
  return { el: box, box: { left, top, width, height } };
}
