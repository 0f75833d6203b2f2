// Pictures the message carries itself, addressed by "cid:" and a Content-ID.

const SVG = "http://www.w3.org/2000/svg";
const XLINK = "http://www.w3.org/1999/xlink";
const cid = /^\s*cid:/i;

/** The address of a cid: reference, as it stands or percent-decoded; "" when the message has no such part. */
function resolve(value: string, parts: ReadonlyMap<string, string>): string {
  const id = value.replace(cid, "").trim();
  let decoded: string | undefined;
  try {
    decoded = decodeURIComponent(id);
  } catch {
    decoded = undefined;
  }
  return parts.get(id) ?? (decoded === undefined ? undefined : parts.get(decoded)) ?? "";
}

/** Points every cid: picture reference at the part's object URL. */
export function mapContentIds(root: ParentNode, parts: ReadonlyMap<string, string>): void {
  for (const el of root.querySelectorAll("*")) {
    for (const name of ["src", "background", "poster"]) {
      const value = el.getAttribute(name);
      if (value !== null && cid.test(value)) el.setAttribute(name, resolve(value, parts));
    }
    if (el.namespaceURI !== SVG || el.localName === "a") continue;
    for (const [ns, name] of [
      [null, "href"],
      [XLINK, "href"],
    ] as const) {
      const value = el.getAttributeNS(ns, name);
      if (value !== null && cid.test(value)) el.setAttributeNS(ns, ns ? "xlink:href" : "href", resolve(value, parts));
    }
  }
}
