// Heading anchors: a readable id per heading, unique within one document.

const tag = /<[^>]*>/g;
const dropped = /[^\p{L}\p{N}\s_-]/gu;
const whiteSpace = /\s/g;

/** The anchor form of a heading text, before making it unique. */
function slugText(text: string): string {
  const slug = text.toLowerCase().trim().replace(tag, "").replace(dropped, "").replace(whiteSpace, "-");
  return slug || "section";
}

/** Gives each heading text an id no earlier heading of the same document has. */
export function createSlugger(): (text: string) => string {
  const taken = new Map<string, number>();
  return (text) => {
    const base = slugText(text);
    if (!taken.has(base)) {
      taken.set(base, 0);
      return base;
    }
    let n = taken.get(base)!;
    let slug: string;
    do slug = `${base}-${++n}`;
    while (taken.has(slug));
    taken.set(base, n);
    taken.set(slug, 0);
    return slug;
  };
}
