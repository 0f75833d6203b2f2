// SVG pictures are checked before the engine may parse them: a cleaned tree
// keeps their address aside, and the host's door shows each once checked.

/** The attribute a held SVG picture's address waits in. */
export const HELD_SVG = "data-svg-src";
const XLINK = "http://www.w3.org/1999/xlink";

const trimmed = (url: string) => url.replace(/[\t\n\r]/g, "").replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, "");

/**
 * A data: SVG or a local-file address of a .svg file. Blob addresses of SVG
 * come only from the door (svgPicture), already checked.
 */
export function isSvgAddress(value: string): boolean {
  const url = trimmed(value);
  if (/^data:image\/svg\+xml[;,]/i.test(url)) return true;
  const local = /^asset:\/\/localhost\/([^?#]*)/i.exec(url);
  if (!local) return false;
  try {
    return decodeURIComponent(local[1]).toLowerCase().endsWith(".svg");
  } catch {
    return true;
  }
}

/** The picture attribute of an img or an SVG image element. */
export function pictureAttribute(el: Element): [string | null, string] | null {
  if (el.localName === "img") return [null, "src"];
  if (el.localName === "image") return el.hasAttribute("href") ? [null, "href"] : [XLINK, "href"];
  return null;
}

/** Holds back every SVG picture address in the tree; SVG candidates of a srcset drop the srcset. */
export function holdSvgPictures(body: ParentNode): void {
  for (const el of body.querySelectorAll("img, image, [srcset]")) {
    const srcset = el.getAttribute("srcset");
    if (srcset && srcset.split(",").some((candidate) => isSvgAddress(candidate.trim().split(/\s+/)[0] ?? "")))
      el.removeAttribute("srcset");
    const attribute = pictureAttribute(el);
    if (!attribute) continue;
    const value = el.getAttributeNS(...attribute);
    if (value && isSvgAddress(value)) {
      el.setAttribute(HELD_SVG, value);
      el.removeAttributeNS(...attribute);
    }
  }
}

/** Gives a picture element its address; an SVG one waits for the SVG door instead of loading. */
export function placePicture(el: Element, url: string): void {
  const attribute = pictureAttribute(el);
  if (!attribute) return;
  if (isSvgAddress(url)) el.setAttribute(HELD_SVG, url);
  else el.setAttributeNS(attribute[0], attribute[1], url);
}
