// A plain drawing of an Excalidraw scene: shapes, lines, arrows, text and
// embedded pictures.
import { boundsOf, numberOr, svgArrowhead, svgColour, svgElement, svgFrame, svgText, type Point } from "./svg";

interface Item {
  type?: unknown;
  x: number;
  y: number;
  width?: unknown;
  height?: unknown;
  angle?: unknown;
  opacity?: unknown;
  strokeColor?: unknown;
  backgroundColor?: unknown;
  strokeWidth?: unknown;
  strokeStyle?: unknown;
  roundness?: unknown;
  points?: unknown;
  startArrowhead?: unknown;
  endArrowhead?: unknown;
  text?: unknown;
  fontSize?: unknown;
  fontFamily?: unknown;
  textAlign?: unknown;
  fileId?: unknown;
  isDeleted?: unknown;
}

const families: Record<number, string> = {
  1: '"Comic Sans MS", "Chalkboard SE", cursive',
  2: "Helvetica, Arial, sans-serif",
  3: '"SF Mono", Menlo, monospace',
};
const familyOf: Record<number, number> = { 1: 1, 5: 1, 2: 2, 6: 2, 3: 3, 8: 3 };

const pictureUrl = /^data:image\/(?:png|jpeg|jpg|gif|webp|svg\+xml)[;,]/i;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function size(item: Item): { width: number; height: number } {
  return { width: numberOr(item.width, 0), height: numberOr(item.height, 0) };
}

/** The element's points made absolute; those that are not two finite numbers are dropped. */
function absolutePoints(item: Item): Point[] | null {
  if (!Array.isArray(item.points)) return null;
  return item.points
    .filter((p): p is [number, number] => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1]))
    .map(([x, y]) => ({ x: item.x + x, y: item.y + y }));
}

function outline(item: Item): Point[] {
  const points = absolutePoints(item);
  if (points) return points;
  const { width, height } = size(item);
  return [
    { x: item.x, y: item.y },
    { x: item.x + width, y: item.y + height },
  ];
}

function drawItem(root: Element, item: Item, files: Record<string, unknown>) {
  const { width, height } = size(item);
  const { x, y } = item;
  const angle = numberOr(item.angle, 0);
  const group = svgElement(root, "g", {
    opacity: typeof item.opacity === "number" ? item.opacity / 100 : undefined,
    transform: angle ? `rotate(${(angle * 180) / Math.PI} ${x + width / 2} ${y + height / 2})` : undefined,
  });
  const stroke = svgColour(item.strokeColor, "#1e1e1e");
  const fill = svgColour(item.backgroundColor, "none");
  const w = numberOr(item.strokeWidth, 2) || 2;
  const paint = {
    stroke,
    fill,
    "stroke-width": w,
    "stroke-dasharray":
      item.strokeStyle === "dashed" ? `${4 * w} ${3 * w}` : item.strokeStyle === "dotted" ? `${w} ${2 * w}` : undefined,
    "stroke-linecap": "round",
    "stroke-linejoin": "round",
  };

  switch (item.type) {
    case "rectangle":
      svgElement(group, "rect", {
        x,
        y,
        width,
        height,
        rx: item.roundness ? Math.min(width, height) * 0.12 : undefined,
        ...paint,
      });
      break;
    case "ellipse":
      svgElement(group, "ellipse", { cx: x + width / 2, cy: y + height / 2, rx: width / 2, ry: height / 2, ...paint });
      break;
    case "diamond": {
      const cx = x + width / 2;
      const cy = y + height / 2;
      svgElement(group, "polygon", {
        points: `${cx},${y} ${x + width},${cy} ${cx},${y + height} ${x},${cy}`,
        ...paint,
      });
      break;
    }
    case "line":
    case "arrow":
    case "freedraw": {
      const points = absolutePoints(item) ?? [];
      if (points.length < 2) break;
      svgElement(group, "polyline", {
        points: points.map((p) => `${p.x},${p.y}`).join(" "),
        ...paint,
        fill: item.type === "freedraw" ? "none" : fill,
      });
      if (item.type !== "arrow") break;
      const head = Math.max(8, w * 5);
      const n = points.length;
      if (item.endArrowhead !== null) svgArrowhead(group, points[n - 2], points[n - 1], head, stroke);
      if (item.startArrowhead) svgArrowhead(group, points[1], points[0], head, stroke);
      break;
    }
    case "text": {
      const fontSize = numberOr(item.fontSize, 20) || 20;
      const [anchor, at] =
        item.textAlign === "center"
          ? ["middle", x + width / 2]
          : item.textAlign === "right"
            ? ["end", x + width]
            : ["start", x];
      const family = families[familyOf[numberOr(item.fontFamily, 1)] ?? 1];
      svgText(group, typeof item.text === "string" ? item.text : "", at, y + fontSize * 0.95, fontSize, anchor, {
        fill: stroke,
        "font-family": family,
      });
      break;
    }
    case "image": {
      const file = typeof item.fileId === "string" ? files[item.fileId] : undefined;
      const url = isRecord(file) ? file.dataURL : undefined;
      if (typeof url === "string" && pictureUrl.test(url)) {
        svgElement(group, "image", { x, y, width, height, href: url, preserveAspectRatio: "none" });
      }
      break;
    }
  }
}

/** An Excalidraw scene as an SVG root element. */
export function drawExcalidraw(text: string): Element {
  return drawExcalidrawPart(text).root;
}

/** The most elements drawn; the rest are counted in a note. */
export const EXCALIDRAW_ELEMENTS = 5000;

/** What of a scene is drawn: plain data, so a worker can read it. */
export interface ExcalidrawScene {
  items: Item[];
  /** The scene's drawable elements, the ones left out included. */
  total: number;
  background: unknown;
  /** The pictures the drawn items name. */
  files: Record<string, unknown>;
}

export type SceneReply = { scene: ExcalidrawScene } | { error: string };

/** The scene's first `most` drawable elements and the pictures they name. */
export function readExcalidrawScene(text: string, most = EXCALIDRAW_ELEMENTS): ExcalidrawScene {
  const scene: unknown = JSON.parse(text);
  const data = isRecord(scene) ? scene : {};
  const all = (Array.isArray(data.elements) ? data.elements : []).filter(
    (e): e is Item => isRecord(e) && !e.isDeleted && Number.isFinite(e.x) && Number.isFinite(e.y),
  );
  const items = all.slice(0, most);
  const appState = isRecord(data.appState) ? data.appState : {};
  const files = isRecord(data.files) ? data.files : {};
  const named: Record<string, unknown> = Object.create(null);
  for (const item of items) {
    const id = item.type === "image" ? item.fileId : undefined;
    if (typeof id === "string" && Object.hasOwn(files, id)) named[id] = files[id];
  }
  return { items, total: all.length, background: appState.viewBackgroundColor, files: named };
}

/** The drawing with at most `most` of its elements, and a note when some were left out. */
export function drawExcalidrawPart(text: string, most = EXCALIDRAW_ELEMENTS): { root: Element; note?: string } {
  return drawExcalidrawScene(readExcalidrawScene(text, most), most);
}

/** A scene read by readExcalidrawScene, drawn. */
export function drawExcalidrawScene(
  scene: ExcalidrawScene,
  most = EXCALIDRAW_ELEMENTS,
): { root: Element; note?: string } {
  const { items, total, files } = scene;
  if (items.length === 0) throw new Error("This drawing is empty.");
  const bounds = boundsOf(items.flatMap(outline));
  if (!bounds) throw new Error("This drawing is empty.");
  const root = svgFrame(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, 24, svgColour(scene.background, "#ffffff"));
  for (const item of items) drawItem(root, item, files);
  if (total <= most) return { root };
  const counted = (n: number) => n.toLocaleString("en-US");
  return { root, note: `Only the first ${counted(most)} of ${counted(total)} elements are drawn.` };
}
