// SVG pictures in a cleaned document reach the web view only through the SVG
// door: cleaning holds their address back, and once the tree is in place each
// is read, checked in a worker and shown from a blob.
import { useEffect, type RefObject } from "react";
import { checkSvgBytes, guardSvg } from "./svgGuard";
import { base64OfBytes } from "./base64";
import { parseDocumentXml } from "./xml";
import { HELD_SVG, isSvgAddress, pictureAttribute } from "../html/svgHold";

export { holdSvgPictures, isSvgAddress, placePicture } from "../html/svgHold";

/** The elements under root, root included, whose SVG picture is held back. */
export function heldSvgPictures(root: ParentNode): Element[] {
  const held = [...root.querySelectorAll(`[${HELD_SVG}]`)];
  if (root instanceof Element && root.hasAttribute(HELD_SVG)) held.unshift(root);
  return held;
}

/**
 * Shows these held SVG pictures once checked; refused ones stay empty.
 * Answers what stops the checks and drops the pictures' blobs.
 */
export function showCheckedSvgPictures(held: readonly Element[]): () => void {
  let live = true;
  const urls: string[] = [];
  const jobs = held.flatMap((el) => {
    const source = el.getAttribute(HELD_SVG)!;
    if (!isSvgAddress(source)) return [];
    const job = guardSvg(source);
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
    return [job];
  });
  return () => {
    live = false;
    for (const job of jobs) job.cancel();
    for (const url of urls) URL.revokeObjectURL(url);
  };
}

/** Shows the held SVG pictures under root once checked; refused ones stay empty. */
export function useCheckedSvgPictures(root: RefObject<HTMLElement | null>, html: unknown): void {
  useEffect(() => {
    const held = root.current ? heldSvgPictures(root.current) : [];
    if (held.length === 0) return;
    return showCheckedSvgPictures(held);
  }, [root, html]);
}

const XLINK = "http://www.w3.org/1999/xlink";

function hrefOf(el: Element): [string | null, string] | null {
  if (el.hasAttribute("href")) return [null, "href"];
  if (el.hasAttributeNS(XLINK, "href")) return [XLINK, "href"];
  return null;
}

/** Drops every SVG picture address under root: what an already checked picture may not nest. */
function dropSvgPictures(root: Element): void {
  for (const el of [root, ...root.querySelectorAll("*")]) {
    const attribute = hrefOf(el);
    if (attribute && isSvgAddress(el.getAttributeNS(...attribute) ?? "")) el.removeAttributeNS(...attribute);
  }
}

async function checkedInline(url: string): Promise<string | null> {
  const response = await fetch(url);
  const bytes = new Uint8Array(await response.arrayBuffer());
  const prepared = await checkSvgBytes(bytes).promise;
  if ("refused" in prepared) return null;
  const doc = parseDocumentXml(new TextDecoder().decode(prepared.svg), "image/svg+xml");
  if (doc.getElementsByTagNameNS("*", "parsererror").length > 0) return null;
  dropSvgPictures(doc.documentElement);
  const text = new XMLSerializer().serializeToString(doc.documentElement);
  return `data:image/svg+xml;base64,${base64OfBytes(new TextEncoder().encode(text))}`;
}

/**
 * For an SVG shown as a picture (where only inline data loads): each SVG
 * picture inside passes the SVG door and comes back inline, without SVG
 * pictures of its own; refused ones lose their address.
 */
export async function checkSvgPicturesIn(root: Element): Promise<void> {
  const pictures = [root, ...root.querySelectorAll("*")].flatMap((el) => {
    const attribute = hrefOf(el);
    const url = attribute ? (el.getAttributeNS(...attribute) ?? "") : "";
    return attribute && el.localName !== "a" && /^\s*data:/i.test(url) && isSvgAddress(url)
      ? [{ el, attribute, url }]
      : [];
  });
  await Promise.all(
    pictures.map(async ({ el, attribute, url }) => {
      const checked = await checkedInline(url).catch(() => null);
      if (checked) el.setAttributeNS(attribute[0], attribute[0] ? "xlink:href" : "href", checked);
      else el.removeAttributeNS(...attribute);
    }),
  );
}
