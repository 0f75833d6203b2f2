// ODF lengths in points.
const perUnit: Record<string, number> = {
  cm: 28.3465,
  mm: 2.83465,
  in: 72,
  pt: 1,
  pc: 12,
  px: 0.75,
};

/** A length such as "2cm" in points; unknown or missing units count as points, absent as 0. */
export function odpLength(value: string | null | undefined): number {
  if (!value) return 0;
  const n = parseFloat(value);
  if (!Number.isFinite(n)) return 0;
  const unit = value.replace(/[\d.\-+\s]/g, "").toLowerCase();
  return n * (perUnit[unit] ?? 1);
}

/** The same reading under the name the text reader uses. */
export const odfLength = odpLength;
