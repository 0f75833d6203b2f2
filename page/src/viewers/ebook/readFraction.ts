/** The part of foliate's SectionProgress the read fraction needs. */
export interface SectionProgressLike {
  getProgress(index: number, fractionInSection: number, pageFraction?: number): { fraction: number };
}

/**
 * How far into the book a relocation is, or null while the paginator is still
 * laying out a section (it then reports a page fraction of NaN, from a range
 * that is not the page shown).
 */
export function readFraction(
  progress: SectionProgressLike,
  index: number,
  fraction: number | undefined,
  size: number | undefined,
): number | null {
  if (fraction !== undefined && !Number.isFinite(fraction)) return null;
  const total = progress.getProgress(index, fraction ?? 0, Number.isFinite(size) ? (size ?? 0) : 0).fraction;
  return Number.isFinite(total) ? total : 0;
}
