// SVG pictures in a rendered document reach the web view only after the SVG
// check: cleaning holds their address back, and once the HTML is in place
// each is read, checked in a worker and shown from a blob.
import { useEffect, type RefObject } from "react";
import { guardSvg } from "..";

const HELD = "data-svg-src";
const XLINK = "http://www.w3.org/1999/xlink";

/** A data: SVG or a local-file address of a .svg file. */
export function isSvgAddress(value: string): boolean {
  const url = value.trim();
  if (/^data:image\/svg\+xml[;,]/i.test(url)) return true;
  const local = /^asset:\/\/localhost\/([^?#]*)/i.exec(url);
  if (!local) return false;
  try {
    return decodeURIComponent(local[1]).toLowerCase().endsWith(".svg");
  } catch {
    return true;
  }
}

function pictureAttribute(el: Element): [string | null, string] | null {
  if (el.localName === "img") return [null, "src"];
  if (el.localName === "image") return el.hasAttribute("href") ? [null, "href"] : [XLINK, "href"];
  return null;
}

/** Holds back every SVG picture address in the cleaned tree; SVG candidates of a srcset drop the srcset. */
export function holdSvgPictures(body: ParentNode): void {
  for (const el of body.querySelectorAll("img, image, [srcset]")) {
    const srcset = el.getAttribute("srcset");
    if (srcset && srcset.split(",").some((candidate) => isSvgAddress(candidate.trim().split(/\s+/)[0] ?? "")))
      el.removeAttribute("srcset");
    const attribute = pictureAttribute(el);
    if (!attribute) continue;
    const value = el.getAttributeNS(...attribute);
    if (value && isSvgAddress(value)) {
      el.setAttribute(HELD, value);
      el.removeAttributeNS(...attribute);
    }
  }
}

/** The elements under root, root included, whose SVG picture is held back. */
export function heldSvgPictures(root: ParentNode): Element[] {
  const held = [...root.querySelectorAll(`[${HELD}]`)];
  if (root instanceof Element && root.hasAttribute(HELD)) held.unshift(root);
  return held;
}

/**
 * Shows these held SVG pictures once checked; refused ones stay empty.
 * Answers what stops the checks and drops the pictures' blobs.
 */
export function showCheckedSvgPictures(held: readonly Element[]): () => void {
  let live = true;
  const urls: string[] = [];
  const jobs = held.map((el) => {
    const job = guardSvg(el.getAttribute(HELD)!);
    job.promise.then(
      (result) => {
        if (!("url" in result)) return;
        if (!live) return URL.revokeObjectURL(result.url);
        urls.push(result.url);
        const attribute = pictureAttribute(el);
        if (attribute) el.setAttributeNS(attribute[0], attribute[1], result.url);
      },
      () => undefined,
    );
    return job;
  });
  return () => {
    live = false;
    for (const job of jobs) job.cancel();
    for (const url of urls) URL.revokeObjectURL(url);
  };
}

/** Shows the held SVG pictures under root once checked; refused ones stay empty. */
export function useCheckedSvgPictures(root: RefObject<HTMLElement | null>, html: string): void {
  useEffect(() => {
    const held = root.current ? heldSvgPictures(root.current) : [];
    if (held.length === 0) return;
    return showCheckedSvgPictures(held);
  }, [root, html]);
}
