// PDF destinations: which page they name and how far down it.

/** The parts of a pdf.js document that resolve destinations. */
interface DestinationSource {
  getDestination(name: string): Promise<unknown>;
  getPageIndex(ref: never): Promise<number>;
}

interface Resolved {
  page: number;
  explicit: unknown[];
}

/** A named or explicit destination as a zero-based page index; null when unusable. */
export async function resolveDestination(source: DestinationSource, dest: unknown): Promise<Resolved | null> {
  const explicit = typeof dest === "string" ? await source.getDestination(dest) : dest;
  if (!Array.isArray(explicit) || explicit.length === 0) return null;
  const ref = explicit[0];
  const page = typeof ref === "number" ? ref : await source.getPageIndex(ref as never);
  return Number.isInteger(page) ? { page, explicit } : null;
}

/**
 * How far down its page (0..1) a destination points. toViewportY turns a
 * page-space y into a top-down y at scale 1; height is the page's height there.
 */
export function destinationOffset(
  explicit: readonly unknown[],
  height: number,
  toViewportY: (y: number) => number,
): number {
  const kind = (explicit[1] as { name?: unknown } | null | undefined)?.name;
  const y = kind === "XYZ" ? explicit[3] : kind === "FitH" || kind === "FitBH" ? explicit[2] : undefined;
  if (typeof y !== "number" || !Number.isFinite(y) || !(height > 0)) return 0;
  return Math.min(1, Math.max(0, toViewportY(y) / height));
}
