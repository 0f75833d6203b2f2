// A character style outranks the run properties of the paragraph style it
// sits in, as in Word. docx-preview writes both as plain class selectors, and
// a paragraph style's "span" rule (black for an automatic colour) is the more
// specific; the character styles' selectors are made heavier here.

interface ParsedStyles {
  stylesPart?: { styles?: { target?: string | null; cssName?: string }[] };
}

function escaped(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** Rewrites the document's style elements among nodes; answers how many rules changed. */
export function strengthenCharacterStyles(nodes: readonly Node[], parsed: unknown): number {
  const names = ((parsed as ParsedStyles).stylesPart?.styles ?? [])
    .filter((s) => s.target === "span" && s.cssName)
    .map((s) => s.cssName!);
  if (names.length === 0) return 0;
  const selector = new RegExp(`(^|[\\s,])span\\.(${names.map(escaped).join("|")})(?![\\w-])`, "g");
  let changed = 0;
  const styles: Element[] = [];
  for (const node of nodes) {
    if (!(node instanceof Element)) continue;
    if (node.localName === "style") styles.push(node);
    styles.push(...node.querySelectorAll("style"));
  }
  for (const style of styles) {
    const text = style.textContent ?? "";
    const next = text.replace(selector, (_, before: string, name: string) => {
      changed++;
      return `${before}span.${name}.${name}.${name}`;
    });
    if (next !== text) style.textContent = next;
  }
  return changed;
}
