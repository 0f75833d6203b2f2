// Slide elements from the PowerPoint reader's records.
import {
  cleanSlideHtml,
  htmlPlainText,
  placeSlideItem,
  slideBox,
  slideElement,
  slidePlaceholder,
  turnSlideItem,
  type Slide,
  type SlideDeck,
} from "../deck";
import { isSvgAddress, placePicture } from "../../host";
import type { PptxBorder, PptxCell, PptxFill, PptxPresentation, PptxRecord, PptxSlide } from "./adapter";
import { drawSlideChart } from "./chart";
import { safeColour, safeNumber } from "./colour";

const SVG = "http://www.w3.org/2000/svg";
const displayable = /^data:image\/(?:png|jpeg|jpg|gif|svg\+xml|webp|bmp)[;,]/i;

/** Whether a picture is inline data the engine can draw. */
export function isDisplayablePicture(url: string | undefined | null): url is string {
  return !!url && displayable.test(url);
}

const generic = /(?:^|,)\s*(?:sans-serif|serif|monospace)\s*$/i;
const fallback = `, Carlito, "Helvetica Neue", Arial, sans-serif`;

function points(value: string): number | null {
  const m = /^(-?[\d.]+)(pt|px)?$/.exec(value.trim());
  if (!m) return null;
  const n = Number(m[1]);
  return Number.isFinite(n) ? (m[2] === "px" ? n * 0.75 : n) : null;
}

/** Spaces, em margins, font fallbacks and hanging bullets of cleaned slide text. */
export function fixSlideHtml(root: DocumentFragment | Element): void {
  const doc = root.ownerDocument ?? document;
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeValue?.includes("\u00a0")) n.nodeValue = n.nodeValue.replace(/\u00a0/g, " ");
  }
  for (const el of Array.from(root.querySelectorAll<HTMLElement>("[style]"))) {
    for (const side of ["margin-top", "margin-bottom"]) {
      const m = /^(-?[\d.]+)em$/.exec(el.style.getPropertyValue(side).trim());
      if (m) el.style.setProperty(side, `${Number(m[1]) / 100}em`);
    }
    const family = el.style.getPropertyValue("font-family");
    if (family && !generic.test(family)) el.style.setProperty("font-family", family + fallback);
  }
  for (const p of Array.from(root.querySelectorAll<HTMLElement>("p"))) {
    if (p.closest("li")) continue;
    const indent = points(p.style.getPropertyValue("text-indent"));
    if (indent === null || indent >= 0) continue;
    p.classList.add("slide-bullet");
    p.style.setProperty("--slide-hang", `${-indent}pt`);
    if (!p.style.getPropertyValue("font-size")) {
      const sized = Array.from(p.querySelectorAll<HTMLElement>("[style]")).find((e) =>
        e.style.getPropertyValue("font-size"),
      );
      if (sized) p.style.setProperty("font-size", sized.style.getPropertyValue("font-size"));
    }
  }
}

function cleanedText(html: string): DocumentFragment {
  const fragment = cleanSlideHtml(html);
  fixSlideHtml(fragment);
  return fragment;
}

/** The slide or box background of a fill; nothing for an empty one. */
export function slideFill(el: HTMLElement, fill: PptxFill): void {
  if (!fill || !fill.value) return;
  switch (fill.type) {
    case "color": {
      const colour = safeColour(fill.value);
      if (colour) el.style.setProperty("background-color", colour);
      break;
    }
    case "image": {
      const url = fill.value.base64;
      // An SVG fill would be parsed unchecked: only pictures through the SVG door are SVG.
      if (isDisplayablePicture(url) && !isSvgAddress(url)) {
        el.style.setProperty("background-image", `url("${url.replace(/["\\\n]/g, "")}")`);
        el.style.setProperty("background-size", "cover");
      }
      break;
    }
    case "gradient": {
      const stops = (fill.value.colors ?? [])
        .map((s) => [safeColour(s.color), /^-?[\d.]+%?$/.test(String(s.pos ?? "").trim()) ? String(s.pos).trim() : ""])
        .filter(([colour]) => colour)
        .map(([colour, pos]) => `${colour} ${pos}`.trim())
        .join(", ");
      if (!stops) break;
      const image =
        fill.value.path === "line"
          ? `linear-gradient(${safeNumber(fill.value.rot) + 90}deg, ${stops})`
          : `radial-gradient(${stops})`;
      el.style.setProperty("background-image", image);
      break;
    }
    case "pattern": {
      const colour = safeColour(fill.value.backgroundColor);
      if (colour) el.style.setProperty("background-color", colour);
      break;
    }
  }
}

function outlineColour(fill: PptxFill): string | null {
  if (!fill || !fill.value) return null;
  if (fill.type === "color") return safeColour(fill.value);
  if (fill.type === "gradient") return safeColour(fill.value.colors?.[0]?.color);
  if (fill.type === "pattern") return safeColour(fill.value.foregroundColor);
  return null;
}

function setBorder(
  el: HTMLElement,
  prefix: string,
  b: { borderWidth?: number; borderType?: string; borderColor?: string },
) {
  el.style.setProperty(`${prefix}-width`, `${safeNumber(b.borderWidth)}pt`);
  el.style.setProperty(`${prefix}-style`, b.borderType || "solid");
  el.style.setProperty(`${prefix}-color`, safeColour(b.borderColor) ?? "");
}

const alignOf = (v: string | undefined) => (v === "mid" ? "center" : v === "down" ? "flex-end" : "flex-start");

/** A text or shape box: its outline or fill, shadow, and text. */
export function shapeBox(r: PptxRecord): HTMLElement {
  const box = slideElement("div", "slide-shape");
  turnSlideItem(box, r.rotate, r.isFlipH, r.isFlipV);
  const border = (r.borderWidth ?? 0) > 0;
  if (r.path && r.pathViewBox) {
    const vb = r.pathViewBox;
    const svg = document.createElementNS(SVG, "svg");
    svg.setAttribute("class", "slide-outline");
    svg.setAttribute("viewBox", [vb.x, vb.y, vb.width || 1, vb.height || 1].join(" "));
    svg.setAttribute("preserveAspectRatio", "none");
    const path = document.createElementNS(SVG, "path");
    path.setAttribute("d", r.path);
    path.setAttribute("fill", r.strokeOnly ? "none" : (outlineColour(r.fill) ?? "none"));
    if (border) {
      path.setAttribute("stroke", safeColour(r.borderColor) ?? "#000");
      path.setAttribute("stroke-width", String(safeNumber(r.borderWidth)));
      path.setAttribute("vector-effect", "non-scaling-stroke");
      if (r.borderStrokeDasharray && r.borderStrokeDasharray !== "0") {
        path.setAttribute("stroke-dasharray", r.borderStrokeDasharray);
      }
    }
    svg.append(path);
    box.append(svg);
  } else {
    slideFill(box, r.fill);
    if (border && r.borderColor) setBorder(box, "border", r);
  }
  if (r.shadow) {
    const s = r.shadow;
    const colour = safeColour(s.color);
    if (colour) {
      const [h, v, blur] = [s.h, s.v, s.blur].map(safeNumber);
      box.style.setProperty("filter", `drop-shadow(${h}pt ${v}pt ${blur}pt ${colour})`);
    }
  }
  if (r.content && htmlPlainText(r.content) !== "") {
    const text = slideElement("div", "slide-text");
    text.style.setProperty("justify-content", alignOf(r.vAlign));
    const inset = r.textInset ?? { l: 7.2, t: 3.6, r: 7.2, b: 3.6 };
    text.style.setProperty("padding", `${inset.t}pt ${inset.r}pt ${inset.b}pt ${inset.l}pt`);
    if (r.isVertical) text.style.setProperty("writing-mode", "vertical-rl");
    if (r.wrap === false) text.style.setProperty("white-space", "pre");
    text.append(cleanedText(r.content));
    box.append(text);
  }
  return box;
}

/** A picture, cropped and rounded as its record says; "Picture" for what cannot be drawn. */
export function pictureBox(r: PptxRecord): HTMLElement {
  const box = slideElement("div", "slide-crop");
  turnSlideItem(box, r.rotate, r.isFlipH, r.isFlipV);
  if (r.geom === "ellipse") box.style.setProperty("border-radius", "50%");
  else if (r.geom === "roundRect") box.style.setProperty("border-radius", "8%");
  if ((r.borderWidth ?? 0) > 0) {
    box.style.setProperty("outline-width", `${safeNumber(r.borderWidth)}pt`);
    box.style.setProperty("outline-style", r.borderType || "solid");
    box.style.setProperty("outline-color", safeColour(r.borderColor) ?? "#000");
  }
  if (!r.base64) return box;
  if (!isDisplayablePicture(r.base64)) {
    box.append(slidePlaceholder("Picture"));
    return box;
  }
  const img = slideElement("img", "slide-picture");
  img.alt = "";
  placePicture(img, r.base64);
  const { t = 0, b = 0, l = 0, r: right = 0 } = r.rect ?? {};
  const w = 100 - l - right;
  const h = 100 - t - b;
  if (w > 0 && h > 0 && (t || b || l || right)) {
    img.style.setProperty("position", "absolute");
    img.style.setProperty("width", `${(100 / w) * 100}%`);
    img.style.setProperty("height", `${(100 / h) * 100}%`);
    img.style.setProperty("left", `${(-l / w) * 100}%`);
    img.style.setProperty("top", `${(-t / h) * 100}%`);
  }
  box.append(img);
  return box;
}

const hasBorder = (b: PptxBorder | undefined): b is PptxBorder => !!b && (b.borderWidth ?? 0) > 0 && !!b.borderColor;
const sides = ["top", "bottom", "left", "right"] as const;

export function tableBox(r: PptxRecord): HTMLElement {
  const box = slideElement("div");
  const table = slideElement("table", "slide-table");
  const rows = Array.isArray(r.data) ? (r.data as PptxCell[][]) : [];
  if (r.colWidths?.length) {
    const group = slideElement("colgroup");
    for (const w of r.colWidths) {
      const col = slideElement("col");
      col.style.setProperty("width", `${w}pt`);
      group.append(col);
    }
    table.append(group);
  }
  const lined = !rows.some((row) => row.some((c) => sides.some((s) => hasBorder(c.borders?.[s]))));
  const body = slideElement("tbody");
  rows.forEach((row, i) => {
    const tr = slideElement("tr");
    const height = r.rowHeights?.[i];
    if (height) tr.style.setProperty("height", `${height}pt`);
    for (const cell of row) {
      if (cell.hMerge || cell.vMerge) continue;
      const td = slideElement("td");
      if (lined) td.className = "slide-cell-lined";
      if ((cell.colSpan ?? 1) > 1) td.colSpan = cell.colSpan!;
      if ((cell.rowSpan ?? 1) > 1) td.rowSpan = cell.rowSpan!;
      const fill = safeColour(cell.fillColor);
      const font = safeColour(cell.fontColor);
      if (fill) td.style.setProperty("background-color", fill);
      if (font) td.style.setProperty("color", font);
      if (cell.fontBold) td.style.setProperty("font-weight", "bold");
      td.style.setProperty(
        "vertical-align",
        cell.vAlign === "mid" ? "middle" : cell.vAlign === "down" ? "bottom" : "top",
      );
      for (const side of sides) {
        const b = cell.borders?.[side];
        if (hasBorder(b)) setBorder(td, `border-${side}`, b);
      }
      if (cell.text) td.append(cleanedText(cell.text));
      tr.append(td);
    }
    body.append(tr);
  });
  table.append(body);
  box.append(table);
  return box;
}

/** Records sorted by order, stably. */
export function byOrder(records: readonly PptxRecord[]): PptxRecord[] {
  return records
    .map((r, i) => ({ r, i }))
    .sort((a, b) => (a.r.order ?? 0) - (b.r.order ?? 0) || a.i - b.i)
    .map((x) => x.r);
}

function elementBody(r: PptxRecord): HTMLElement {
  switch (r.type) {
    case "text":
    case "shape":
      return shapeBox(r);
    case "image":
      return pictureBox(r);
    case "table":
      return tableBox(r);
    case "chart":
      return drawSlideChart(r);
    case "group":
    case "diagram": {
      const group = slideElement("div", "slide-group");
      if (r.type === "group") turnSlideItem(group, r.rotate, r.isFlipH, r.isFlipV);
      for (const child of byOrder(r.elements ?? [])) group.append(buildSlideElement(child));
      return group;
    }
    case "math": {
      if (isDisplayablePicture(r.picBase64)) {
        const img = slideElement("img", "slide-picture");
        img.alt = "";
        placePicture(img, r.picBase64!);
        return img;
      }
      return slidePlaceholder(r.text?.trim() || "Equation");
    }
    case "video":
      return slidePlaceholder("Video");
    case "audio":
      return slidePlaceholder("Sound");
    default:
      return slideElement("div");
  }
}

/** One record as a placed slide item. */
export function buildSlideElement(r: PptxRecord): HTMLElement {
  const el = elementBody(r);
  el.classList.add("slide-item");
  placeSlideItem(el, { left: r.left ?? 0, top: r.top ?? 0, width: r.width ?? 0, height: r.height ?? 0 });
  return el;
}

/** The title: the title placeholder's text, else the first text or shape named like a title on the slide itself. */
export function pptxTitle(slide: PptxSlide): string {
  if (slide.placeholderTitle) return slide.placeholderTitle;
  const named = slide.record.elements.find(
    (r) => (r.type === "text" || r.type === "shape") && /title/i.test(r.name ?? ""),
  );
  return named?.content ? htmlPlainText(named.content) : "";
}

function notesOf(html: string | undefined): HTMLElement | null {
  if (!html || htmlPlainText(html) === "") return null;
  const el = slideElement("div", "slide-notes");
  el.append(cleanedText(html));
  return el;
}

export function buildPptxDeck(pres: PptxPresentation): SlideDeck {
  const slides: Slide[] = pres.slides.map((slide) => {
    const el = slideBox(pres.width, pres.height);
    slideFill(el, slide.record.fill);
    for (const layer of [slide.master, slide.layout, slide.record.elements ?? []]) {
      for (const r of byOrder(layer)) el.append(buildSlideElement(r));
    }
    return { el, title: pptxTitle(slide), notes: notesOf(slide.record.note) };
  });
  return { width: pres.width, height: pres.height, slides, close: () => {} };
}
