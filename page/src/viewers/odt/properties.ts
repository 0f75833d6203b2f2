// Text and paragraph properties of an OpenDocument text, written through
// style setters only and passed through only when they are plain values.
import type { PropertyMap } from "../host/odf";

export const cssLength = /^\d+(\.\d+)?(cm|mm|in|pt|pc|px)$/;
const signedLength = /^-?\d+(\.\d+)?(cm|mm|in|pt|pc|px)$/;
const percent = /^\d+(\.\d+)?%$/;
const colour = /^#[0-9a-fA-F]{6}$/;
const weight = /^(?:normal|bold|[1-9]00)$/;
const fontStyle = /^(?:normal|italic|oblique)$/;
const aligns: Record<string, string> = {
  start: "left",
  left: "left",
  end: "right",
  right: "right",
  center: "center",
  justify: "justify",
};

/** A length a CSS property may take as it stands, or undefined. */
export function validLength(value: string | null | undefined): string | undefined {
  return value && cssLength.test(value) ? value : undefined;
}

function set(el: HTMLElement, name: string, value: string | undefined, pattern: RegExp): void {
  if (value !== undefined && pattern.test(value)) el.style.setProperty(name, value);
}

function quoteFamily(name: string): string {
  return `"${name.replace(/["\\]/g, "").replace(/[\u0000-\u001f]/g, "")}"`;
}

/** Font, size, colour, weight, slant, lines, position and background of a run. */
export function applyOdtText(el: HTMLElement, p: PropertyMap, fonts: ReadonlyMap<string, string>): void {
  const size = p["font-size"];
  if (size && (cssLength.test(size) || percent.test(size))) el.style.setProperty("font-size", size);
  set(el, "color", p["color"], colour);
  set(el, "font-weight", p["font-weight"], weight);
  set(el, "font-style", p["font-style"], fontStyle);
  const bg = p["background-color"];
  if (bg && colour.test(bg)) el.style.setProperty("background-color", bg);
  const family = (p["font-name"] && fonts.get(p["font-name"])) ?? p["font-family"];
  const cleanFamily = family?.replace(/^['"]|['"]$/g, "").trim();
  if (cleanFamily) el.style.setProperty("font-family", `${quoteFamily(cleanFamily)}, serif`);
  const lines: string[] = [];
  if (p["text-underline-style"] && p["text-underline-style"] !== "none") lines.push("underline");
  if (p["text-line-through-style"] && p["text-line-through-style"] !== "none") lines.push("line-through");
  if (lines.length) el.style.setProperty("text-decoration", lines.join(" "));
  const position = p["text-position"]?.split(/\s+/)[0];
  if (position === "super" || position?.startsWith("33%")) el.style.setProperty("vertical-align", "super");
  else if (position === "sub" || position?.startsWith("-33%")) el.style.setProperty("vertical-align", "sub");
  if (position === "super" || position === "sub") el.style.setProperty("font-size", "smaller");
}

/** Alignment, margins, indent, line height and background of a paragraph. */
export function applyOdtParagraph(el: HTMLElement, p: PropertyMap): void {
  const align = aligns[p["text-align"] ?? ""];
  if (align) el.style.setProperty("text-align", align);
  for (const side of ["top", "right", "bottom", "left"]) set(el, `margin-${side}`, p[`margin-${side}`], signedLength);
  set(el, "text-indent", p["text-indent"], signedLength);
  const height = p["line-height"];
  if (height && (cssLength.test(height) || percent.test(height))) el.style.setProperty("line-height", height);
  set(el, "background-color", p["background-color"], colour);
}
