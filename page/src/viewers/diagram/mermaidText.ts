// A Mermaid text readied for drawing: an image shape keeps its picture only
// when that is a data: address, so nothing is asked of the web for it.

// Shape data after a node id: `A@{ shape: image, img: "…" }`.
const shapeData = /@\{([^}]*)\}/g;
// The picture entry, its key plain or quoted, its value up to the next entry.
const picture = /(^|[\s,{])(["']?)img\2\s*:\s*("[^"]*"|'[^']*'|[^,\n}]*)/g;
const fromData = /^["']?data:/i;

const escape = /\\(?:x([0-9a-f]{2})|u([0-9a-f]{4})|U([0-9a-f]{8}))/gi;

function webPicture(body: string): boolean {
  for (const m of body.matchAll(picture)) if (!fromData.test(m[3].trim())) return true;
  return false;
}

export function pictureOnlyFromData(text: string): string {
  return text.replace(shapeData, (block: string, body: string) => {
    // Escapes could spell the key or the address: such a block is dropped whole.
    const decoded = body.replace(escape, (_, a?: string, b?: string, c?: string) =>
      String.fromCodePoint(Math.min(parseInt(a ?? b ?? c ?? "0", 16), 0x10ffff)),
    );
    if (decoded !== body && webPicture(decoded)) return "@{}";
    if (!webPicture(body)) return block;
    return `@{${body.replace(picture, (entry: string, lead: string, _quote: string, value: string) =>
      fromData.test(value.trim()) ? entry : `${lead}img: ""`,
    )}}`;
  });
}
