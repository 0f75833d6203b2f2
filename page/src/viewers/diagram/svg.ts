// Building blocks for the drawings the program makes itself. Elements are
// made in a document of their own, which belongs to no window and so loads
// nothing.

export const SVG_NS = "http://www.w3.org/2000/svg";

export interface Point {
  x: number;
  y: number;
}

type Value = string | number | null | undefined;

/** A child element of parent; attributes that are absent, empty or not finite numbers are left out. */
export function svgElement(parent: Element, tag: string, attributes: Record<string, Value> = {}): Element {
  const element = parent.ownerDocument.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === "") continue;
    if (typeof value === "number" && !Number.isFinite(value)) continue;
    element.setAttribute(name, String(value));
  }
  parent.appendChild(element);
  return element;
}

const hex = /^#[0-9a-f]{3,8}$/i;
const word = /^[a-z]+$/i;
const rgb = /^rgba?\([\d\s.,%]*\)$/i;
const hsl = /^hsla?\((?:[\d\s.,%]|deg)*\)$/i;

/** A colour a document gave, kept only in plain forms; else the fallback. */
export function svgColour(value: unknown, fallback: string): string {
  if (typeof value !== "string") return fallback;
  const colour = value.trim();
  if (colour === "" || colour === "none" || colour === "transparent") return fallback;
  return hex.test(colour) || word.test(colour) || rgb.test(colour) || hsl.test(colour) ? colour : fallback;
}

/** Text in lines, each a tspan at x, the first baseline at y. */
export function svgText(
  parent: Element,
  text: string,
  x: number,
  y: number,
  size: number,
  anchor: string,
  attributes: Record<string, Value> = {},
): Element {
  const element = svgElement(parent, "text", { x, y, "font-size": size, "text-anchor": anchor, ...attributes });
  text.split("\n").forEach((line, i) => {
    const span = svgElement(element, "tspan", { x, dy: i === 0 ? 0 : size * 1.25 });
    span.textContent = line === "" ? " " : line;
  });
  return element;
}

/** A filled triangle with its tip at `to`, pointing along from → to. */
export function svgArrowhead(parent: Element, from: Point, to: Point, size: number, colour: string): Element {
  const angle = Math.atan2(to.y - from.y, to.x - from.x);
  const corner = (turn: number) => {
    const x = to.x - size * Math.cos(angle + turn);
    const y = to.y - size * Math.sin(angle + turn);
    return `${x},${y}`;
  };
  return svgElement(parent, "polygon", {
    points: `${to.x},${to.y} ${corner(0.45)} ${corner(-0.45)}`,
    fill: colour,
    stroke: "none",
  });
}

/** The root of a new drawing framing the bounds with padding, on a background. */
export function svgFrame(
  minX: number,
  minY: number,
  maxX: number,
  maxY: number,
  padding: number,
  background = "#ffffff",
): Element {
  const root = document.implementation.createDocument(SVG_NS, "svg", null).documentElement;
  const width = Math.max(1, maxX - minX + 2 * padding);
  const height = Math.max(1, maxY - minY + 2 * padding);
  const x = minX - padding;
  const y = minY - padding;
  root.setAttribute("viewBox", `${x} ${y} ${width} ${height}`);
  root.setAttribute("width", String(width));
  root.setAttribute("height", String(height));
  svgElement(root, "rect", { x, y, width, height, fill: background });
  return root;
}

/** The smallest box around the points; null for none. */
export function boundsOf(points: Iterable<Point>): { minX: number; minY: number; maxX: number; maxY: number } | null {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const { x, y } of points) {
    if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  }
  return minX === Infinity ? null : { minX, minY, maxX, maxY };
}

/** A number from a document: the value when it reads as a finite number, else the fallback. */
export function numberOr(value: unknown, fallback: number): number {
  if (value === null || value === undefined || value === "") return fallback;
  const n = Number(value);
  return Number.isFinite(n) ? n : fallback;
}
