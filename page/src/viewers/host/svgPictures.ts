// SVG pictures in a cleaned document reach the web view only through the SVG
// door: cleaning holds their address back, and once the tree is in place each
// is read, checked in a worker and shown from a blob.
import { useEffect, type RefObject } from "react";
import { guardSvg } from "../../workers/svgGuard";
import { HELD_SVG, isSvgAddress, pictureAttribute } from "../html/svgHold";

export { holdSvgPictures, isSvgAddress } from "../html/svgHold";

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
