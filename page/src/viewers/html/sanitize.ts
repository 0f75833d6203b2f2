// Cleaning of HTML that comes from a document: DOMPurify, then the address
// filter, both on DOMPurify's inert tree so nothing loads before the filter ran.
import DOMPurify from "dompurify";
import { cssIsLocal, isFragmentReference, isLocalReference, isRelativeReference, srcsetUrls } from "./urlPolicy";
import "./held.css";

const SVG = "http://www.w3.org/2000/svg";
const singleUrlAttributes = ["src", "poster", "background", "lowsrc", "dynsrc", "data"];
const srcsetAttributes = ["srcset", "imagesrcset"];

export interface CleanOptions {
  forbidTags?: string[];
  forbidAttr?: string[];
  /**
   * Keeps page-relative pictures, for a page outside the program where they
   * resolve against where the page came from.
   */
  keepRelative?: boolean;
  /** Runs on the cleaned tree before the address filter (local pictures, ids). */
  prepare?: (body: HTMLElement) => void;
}

/** Cleans document HTML and keeps only local references in it. */
export function cleanHtml(html: string, options: CleanOptions = {}): string {
  const body = DOMPurify.sanitize(html, {
    FORBID_TAGS: options.forbidTags ?? [],
    FORBID_ATTR: options.forbidAttr ?? [],
    RETURN_DOM: true,
  }) as HTMLElement;
  if (!body) return "";
  options.prepare?.(body);
  restrictReferences(body, options.keepRelative);
  return body.innerHTML;
}

/**
 * Drops every reference to something the program does not hold already:
 * pictures, posters, srcsets, SVG image and use links and CSS url()s.
 * A held picture is replaced by its alt text.
 */
export function restrictReferences(root: Element, keepRelative = false): void {
  const allowed = keepRelative
    ? (url: string) => isLocalReference(url) || isRelativeReference(url)
    : isLocalReference;
  for (const el of [...root.querySelectorAll("*")]) {
    if (!root.contains(el)) continue;
    const local = el.localName;
    const svg = el.namespaceURI === SVG;
    let held = false;
    for (const name of singleUrlAttributes) {
      const value = el.getAttribute(name);
      if (value !== null && !allowed(value)) {
        el.removeAttribute(name);
        held = true;
      }
    }
    for (const name of srcsetAttributes) {
      const value = el.getAttribute(name);
      if (value !== null && !srcsetUrls(value).every(allowed)) {
        el.removeAttribute(name);
        // A picture left without any address is held too.
        if (local === "source" || (local === "img" && !el.hasAttribute("src"))) held = true;
      }
    }
    if (svg) restrictSvgAttributes(el);
    if (el.hasAttribute("style")) restrictStyleAttribute(el as HTMLElement);
    if (local === "style") restrictStyleElement(el);
    if (held && local === "img" && !svg) holdPicture(el);
    else if (held && local === "source") el.remove();
  }
}

function holdPicture(img: Element): void {
  const alt = (img.getAttribute("alt") ?? "").trim();
  if (!alt) {
    img.remove();
    return;
  }
  const note = img.ownerDocument.createElement("span");
  note.className = "held-picture";
  note.textContent = alt;
  img.replaceWith(note);
}

function restrictSvgAttributes(el: Element): void {
  for (const attr of [...el.attributes]) {
    if (attr.localName === "href") {
      // An SVG link is followed only on a click; everything else loads.
      if (el.localName !== "a" && !isLocalReference(attr.value) && !isFragmentReference(attr.value)) {
        el.removeAttributeNode(attr);
      }
    } else if (attr.localName !== "style" && /url|\\/i.test(attr.value) && !cssIsLocal(attr.value)) {
      el.removeAttributeNode(attr);
    }
  }
}

function restrictDeclarations(style: CSSStyleDeclaration): void {
  for (const name of Array.from({ length: style.length }, (_, i) => style[i])) {
    if (!cssIsLocal(style.getPropertyValue(name))) style.removeProperty(name);
  }
}

function restrictStyleAttribute(el: HTMLElement): void {
  const raw = el.getAttribute("style") ?? "";
  if (cssIsLocal(raw)) return;
  if (el.style) restrictDeclarations(el.style);
  // Whatever the engine's reading still shows as remote goes entirely.
  const kept = el.getAttribute("style") ?? "";
  if (!cssIsLocal(kept) || kept.trim() === "") el.removeAttribute("style");
}

function restrictStyleElement(el: Element): void {
  const text = el.textContent ?? "";
  if (cssIsLocal(text)) return;
  const kept = filteredSheet(text);
  if (kept === undefined || !cssIsLocal(kept)) el.remove();
  else el.textContent = kept;
}

/** The sheet with remote declarations and imports taken out; undefined without CSSOM. */
function filteredSheet(text: string): string | undefined {
  if (typeof CSSStyleSheet === "undefined") return undefined;
  let sheet: CSSStyleSheet;
  try {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(text);
  } catch {
    return undefined;
  }
  return filteredRules(sheet.cssRules);
}

function filteredRules(rules: CSSRuleList): string {
  const out: string[] = [];
  for (const rule of Array.from(rules)) {
    const withStyle = rule as CSSRule & { style?: CSSStyleDeclaration; cssRules?: CSSRuleList };
    if (withStyle.style) restrictDeclarations(withStyle.style);
    if (withStyle.cssRules) {
      // Grouping rules hold further rules; filter those in place.
      for (const inner of Array.from(withStyle.cssRules)) {
        const nested = inner as CSSRule & { style?: CSSStyleDeclaration };
        if (nested.style) restrictDeclarations(nested.style);
      }
    }
    if (cssIsLocal(rule.cssText)) out.push(rule.cssText);
  }
  return out.join("\n");
}
