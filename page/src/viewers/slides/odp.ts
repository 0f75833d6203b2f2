// OpenDocument presentations into slide decks.
import {
  applyParagraphProperties,
  applyTextProperties,
  attr,
  buildOdfTable,
  childElements,
  descendants,
  firstChild,
  frameContent,
  isElement,
  odfPlainText,
  odpLength,
  OdpStyles,
  openOdf,
  paragraphContent,
  PictureStore,
  transformPlacement,
  type OdfTextContext,
  type PropertyMap,
  placePicture,
} from "../host";
import { drawVectorShape, isVectorShape } from "./odpVector";
import {
  placeSlideItem,
  slideBox,
  slideElement,
  slidePlaceholder,
  type Slide,
  type SlideBox,
  type SlideDeck,
} from "./deck";

interface Context extends OdfTextContext {
  pictures: PictureStore;
  /** The package's XML documents, where gradients are named. */
  docs: Document[];
}

const baseSizes: Record<string, number> = { title: 36, subtitle: 24, outline: 24, notes: 12 };

/** The slide size in points: the first master's page layout, else the first layout, else 720 × 540. */
export function odpSlideSize(styles: Document | null): { width: number; height: number } {
  let width = 720;
  let height = 540;
  if (!styles) return { width, height };
  const layouts = descendants(styles, "style", "page-layout");
  const master = descendants(styles, "style", "master-page")[0];
  const named = master ? attr(master, "style", "page-layout-name") : null;
  const layout = (named && layouts.find((l) => attr(l, "style", "name") === named)) || layouts[0];
  const props = layout && firstChild(layout, "style", "page-layout-properties");
  if (props) {
    width = odpLength(attr(props, "fo", "page-width")) || width;
    height = odpLength(attr(props, "fo", "page-height")) || height;
  }
  return { width, height };
}

type Align = "start" | "center" | "end" | undefined;

/** Fill, line and vertical alignment of a box; answers the alignment when the style sets one. */
export function applyFillAndLine(el: HTMLElement, g: PropertyMap, filledByDefault: boolean): Align {
  const fill = g["fill"] ?? (filledByDefault ? "solid" : "none");
  if (fill === "solid" || (fill === "gradient" && g["fill-color"])) {
    el.style.setProperty("background-color", g["fill-color"] ?? "#729fcf");
  }
  const stroke = g["stroke"] ?? (filledByDefault ? "solid" : "none");
  if (stroke !== "none") {
    el.style.setProperty("border-width", `${Math.max(0.75, odpLength(g["stroke-width"]))}pt`);
    el.style.setProperty("border-style", stroke === "dash" ? "dashed" : "solid");
    el.style.setProperty("border-color", "#3465a4");
    if (g["stroke-color"]) el.style.setProperty("border-color", g["stroke-color"]);
  }
  const v = g["textarea-vertical-align"];
  if (!v) return undefined;
  const align = v === "middle" ? "center" : v === "bottom" ? "end" : "start";
  el.style.setProperty("justify-content", align === "start" ? "flex-start" : align === "end" ? "flex-end" : "center");
  return align;
}

function textBlock(
  container: Element,
  text: PropertyMap,
  paragraph: PropertyMap,
  cls: string | null,
  ctx: Context,
  align?: Align,
): HTMLElement {
  const block = slideElement("div", "slide-text");
  block.style.setProperty("font-size", `${baseSizes[cls ?? ""] ?? 18}pt`);
  applyTextProperties(block, text);
  applyParagraphProperties(block, paragraph);
  block.append(...paragraphContent(container, ctx));
  const a = align ?? (cls === "title" || cls === "subtitle" ? "center" : undefined);
  if (a) block.style.setProperty("justify-content", a === "start" ? "flex-start" : a === "end" ? "flex-end" : "center");
  return block;
}

function shapeKind(el: Element): string {
  if (isElement(el, "draw", "ellipse")) return "ellipse";
  const geometry = firstChild(el, "draw", "enhanced-geometry");
  return attr(geometry ?? el, "draw", "type") ?? "";
}

function frameBody(
  el: Element,
  own: ReturnType<OdpStyles["get"]>,
  cls: string | null,
  ctx: Context,
): HTMLElement | null {
  const content = frameContent(el);
  const pres = ctx.styles.get("presentation", attr(el, "presentation", "style-name"));
  switch (content.kind) {
    case "text": {
      const box = slideElement("div", "slide-shape");
      const align = applyFillAndLine(box, { ...pres.graphic, ...own.graphic }, false);
      const text = { ...pres.text, ...own.text };
      const paragraph = { ...pres.paragraph, ...own.paragraph };
      box.append(textBlock(content.el, text, paragraph, cls, ctx, align));
      return box;
    }
    case "table": {
      const box = slideElement("div");
      box.append(buildOdfTable(content.el, ctx, { tableClass: "slide-table", cellClass: "slide-cell-lined" }));
      return box;
    }
    case "object": {
      const box = slideElement("div");
      box.append(slidePlaceholder("Object"));
      return box;
    }
    case "image": {
      const url = ctx.pictures.url(attr(content.el, "xlink", "href"));
      const box = slideElement("div", "slide-crop");
      if (!url) box.append(slidePlaceholder("Picture"));
      else {
        const img = slideElement("img", "slide-picture");
        img.alt = "";
        placePicture(img, url);
        box.append(img);
      }
      return box;
    }
    default:
      return null;
  }
}

function shapeBody(el: Element, own: ReturnType<OdpStyles["get"]>, ctx: Context): HTMLElement {
  const box = slideElement("div", "slide-shape slide-filled");
  const align = applyFillAndLine(box, own.graphic, true);
  const kind = shapeKind(el);
  if (kind === "ellipse" || kind === "circle") box.style.setProperty("border-radius", "50%");
  else if (kind === "round-rectangle") box.style.setProperty("border-radius", "12%");
  if (childElements(el).some((c) => isElement(c, "text", "p") || isElement(c, "text", "list"))) {
    box.append(textBlock(el, own.text, own.paragraph, null, ctx, align ?? "center"));
  }
  return box;
}

/** One element of a page or master page; null when it draws nothing. */
export function drawOdpElement(el: Element, ctx: Context): HTMLElement | null {
  if (isElement(el, "draw", "g")) {
    const group = slideElement("div", "slide-group");
    group.style.setProperty("inset", "0");
    for (const child of childElements(el)) {
      const drawn = drawOdpElement(child, ctx);
      if (drawn) group.append(drawn);
    }
    return group;
  }
  const own = ctx.styles.get("graphic", attr(el, "draw", "style-name"));
  const cls = attr(el, "presentation", "class");
  let body: HTMLElement | null = null;
  if (isElement(el, "draw", "frame")) body = frameBody(el, own, cls, ctx);
  else if (isElement(el, "draw", "custom-shape") || isElement(el, "draw", "rect") || isElement(el, "draw", "ellipse")) {
    body = shapeBody(el, own, ctx);
  }
  let given: SlideBox | undefined;
  if (isVectorShape(el)) {
    // Shapes on masters often take their look from a presentation style.
    const pres = ctx.styles.get("presentation", attr(el, "presentation", "style-name")).graphic;
    const vector = drawVectorShape(el, { ...pres, ...own.graphic }, ctx.docs);
    if (!vector) return null;
    body = vector.el;
    given = vector.box;
  }
  if (!body) return null;
  body.classList.add("slide-item");
  const width = given?.width ?? odpLength(attr(el, "svg", "width"));
  const height = given?.height ?? odpLength(attr(el, "svg", "height"));
  const placed = transformPlacement(attr(el, "draw", "transform"));
  const degrees = Math.round(((-placed.rotate * 180) / Math.PI) * 1e6) / 1e6;
  const turn = degrees ? [`rotate(${degrees}deg)`] : [];
  const mirror = mirrorOf(el);
  if (placed.origin) {
    // ODF rotates about the shape's origin, then moves it to the translate point.
    placeSlideItem(body, { left: placed.origin.x, top: placed.origin.y, width, height });
    body.style.setProperty("transform-origin", "0 0");
    // A mirrored shape is turned as it stands, then mirrored about its own centre.
    const t = (degrees * Math.PI) / 180;
    const cx = (width / 2) * Math.cos(t) - (height / 2) * Math.sin(t);
    const cy = (width / 2) * Math.sin(t) + (height / 2) * Math.cos(t);
    if (mirror.v) turn.unshift(`translateY(${2 * cy}pt) scaleY(-1)`);
    if (mirror.h) turn.unshift(`translateX(${2 * cx}pt) scaleX(-1)`);
  } else {
    const left = given?.left ?? odpLength(attr(el, "svg", "x"));
    const top = given?.top ?? odpLength(attr(el, "svg", "y"));
    placeSlideItem(body, { left, top, width, height });
    if (mirror.v) turn.unshift("scaleY(-1)");
    if (mirror.h) turn.unshift("scaleX(-1)");
  }
  if (turn.length) body.style.setProperty("transform", turn.join(" "));
  // Text reads the right way round in a mirrored shape.
  const text = body.querySelector<HTMLElement>(":scope > .slide-text");
  if (text && (mirror.h || mirror.v))
    text.style.setProperty("transform", `scale(${mirror.h ? -1 : 1}, ${mirror.v ? -1 : 1})`);
  return body;
}

function mirrorOf(el: Element): { h: boolean; v: boolean } {
  const geometry = isElement(el, "draw", "custom-shape") ? firstChild(el, "draw", "enhanced-geometry") : null;
  return {
    h: !!geometry && attr(geometry, "draw", "mirror-horizontal") === "true",
    v: !!geometry && attr(geometry, "draw", "mirror-vertical") === "true",
  };
}

function isPlaceholder(el: Element): boolean {
  return attr(el, "presentation", "class") !== null || attr(el, "presentation", "placeholder") === "true";
}

function notesOf(page: Element, ctx: Context): HTMLElement | null {
  const notes = firstChild(page, "presentation", "notes");
  if (!notes) return null;
  const frame = childElements(notes, "draw", "frame").find((f) => attr(f, "presentation", "class") === "notes");
  if (!frame || odfPlainText(frame) === "") return null;
  const el = slideElement("div", "slide-notes");
  el.append(...paragraphContent(firstChild(frame, "draw", "text-box") ?? frame, ctx));
  return el;
}

/** Reads an odp package; close() revokes the picture URLs it made. */
export function readOdp(bytes: Uint8Array, options: { limit?: number } = {}): SlideDeck {
  const pkg = openOdf(bytes, options);
  const styles = new OdpStyles([pkg.styles, pkg.content]);
  const pictures = new PictureStore(pkg.files);
  const ctx: Context = { styles, pictures, docs: [pkg.styles, pkg.content].filter((d): d is Document => !!d) };
  try {
    const { width, height } = odpSlideSize(pkg.styles);
    const masters = new Map<string, Element>();
    for (const m of pkg.styles ? descendants(pkg.styles, "style", "master-page") : []) {
      const name = attr(m, "style", "name");
      if (name) masters.set(name, m);
    }
    const slides: Slide[] = [];
    for (const page of descendants(pkg.content, "draw", "page")) {
      const el = slideBox(width, height);
      const master = masters.get(attr(page, "draw", "master-page-name") ?? "");
      const background = {
        ...styles.get("drawing-page", master && attr(master, "draw", "style-name")).page,
        ...styles.get("drawing-page", attr(page, "draw", "style-name")).page,
      };
      if (background["fill"] === "solid" && background["fill-color"]) {
        el.style.setProperty("background-color", background["fill-color"]);
      }
      if (master) {
        for (const child of childElements(master)) {
          if (isPlaceholder(child)) continue;
          const drawn = drawOdpElement(child, ctx);
          if (drawn) el.append(drawn);
        }
      }
      let title: string | null = null;
      for (const child of childElements(page)) {
        if (title === null && attr(child, "presentation", "class") === "title") title = odfPlainText(child);
        const drawn = drawOdpElement(child, ctx);
        if (drawn) el.append(drawn);
      }
      slides.push({ el, title: title ?? "", notes: notesOf(page, ctx) });
    }
    return { width, height, slides, close: () => pictures.close() };
  } catch (error) {
    pictures.close();
    throw error;
  }
}
