// Colours from the reader's records, which copy document text as it stands:
// only plain colour values pass, so none can carry a url() or close a function.
const plain = /^(?:#[0-9a-f]{3,8}|(?:rgb|hsl)a?\([\d\s.,%+-]*\)|[a-z]+)$/i;

export function safeColour(value: string | null | undefined): string | null {
  const text = value?.trim();
  return text && plain.test(text) ? text : null;
}

/** A number as it stands, or 0. */
export function safeNumber(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}
