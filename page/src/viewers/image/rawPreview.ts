// The largest ordinary JPEG stored inside a camera-raw file.

export const NO_PREVIEW = "This raw photo has no preview picture this app can show.";

const INVALID = -1;

/** Where the JPEG at each start offset ends; one linear pass over the bytes. */
class JpegWalker {
  // Outcome of walking the markers from a marker offset: INVALID, or
  // end * 2 + (1 when a usable frame marker lies on the way).
  private readonly outcomes = new Map<number, number>();
  // Scanned entropy-coded runs, sorted and disjoint: every offset in
  // [from, stop] has its next segment marker at stop (the length: none).
  private readonly runs: { from: number; stop: number }[] = [];

  constructor(private readonly data: Uint8Array) {}

  /** The offset just past the JPEG starting at start, or INVALID. */
  end(start: number): number {
    const outcome = this.walk(start + 2);
    return outcome !== INVALID && outcome % 2 === 1 ? (outcome - 1) / 2 : INVALID;
  }

  private walk(from: number): number {
    const { data, outcomes } = this;
    const n = data.length;
    const path: number[] = []; // offsets walked, negated for frame markers
    let outcome = INVALID;
    let p = from;
    for (;;) {
      const known = outcomes.get(p);
      if (known !== undefined) {
        outcome = known;
        break;
      }
      if (n - p < 2 || data[p] !== 0xff) break;
      const marker = data[p + 1];
      if (marker === 0xff) {
        path.push(p);
        p += 1;
        continue;
      }
      if (marker === 0xd9) {
        path.push(p);
        outcome = (p + 2) * 2;
        break;
      }
      if (n - p < 4) break;
      const length = (data[p + 2] << 8) | data[p + 3];
      if (length < 2 || marker === 0xc3) break;
      path.push(marker >= 0xc0 && marker <= 0xc2 ? -p - 1 : p);
      p += 2 + length;
      if (marker === 0xda) {
        p = this.nextMarker(p);
        if (p === INVALID) break;
      }
    }
    for (let k = path.length - 1; k >= 0; k--) {
      const step = path[k];
      if (step < 0) {
        if (outcome !== INVALID && outcome % 2 === 0) outcome += 1;
        outcomes.set(-step - 1, outcome);
      } else outcomes.set(step, outcome);
    }
    return outcome;
  }

  /** The first FF at or after from that is followed by neither 00 nor a restart marker. */
  private nextMarker(from: number): number {
    const { data, runs } = this;
    const n = data.length;
    // The last run starting at or before from.
    let lo = 0;
    let hi = runs.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (runs[mid].from <= from) lo = mid + 1;
      else hi = mid;
    }
    const before = runs[lo - 1];
    if (before && from <= before.stop) return before.stop < n ? before.stop : INVALID;
    const after = runs[lo];
    const limit = after ? after.from : n;
    let stop = n;
    for (let q = from; ; q += 1) {
      q = data.indexOf(0xff, q);
      if (q === -1 || q >= limit) break;
      const next = q + 1 < n ? data[q + 1] : 0x00;
      if (next !== 0x00 && (next < 0xd0 || next > 0xd7)) {
        stop = q;
        break;
      }
    }
    if (stop === n && after) {
      after.from = from;
      stop = after.stop;
    } else runs.splice(lo, 0, { from, stop });
    return stop < n ? stop : INVALID;
  }
}

/** The offsets [start, end) of the longest valid JPEG in data; the first of equals. */
export function findPreview(data: Uint8Array): [number, number] | null {
  const walker = new JpegWalker(data);
  let best: [number, number] | null = null;
  let i = 0;
  while (i + 4 < data.length) {
    i = data.indexOf(0xff, i);
    if (i === -1 || i + 4 >= data.length) break;
    if (data[i + 1] === 0xd8 && data[i + 2] === 0xff) {
      const end = walker.end(i);
      if (end !== INVALID) {
        if (!best || end - i > best[1] - best[0]) best = [i, end];
        i = end;
        continue;
      }
    }
    i += 1;
  }
  return best;
}

/** The raw photo's largest embedded JPEG preview. */
export function rawPreview(bytes: ArrayBuffer | Uint8Array): Blob {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const found = findPreview(data);
  if (!found) throw new Error(NO_PREVIEW);
  return new Blob([data.slice(found[0], found[1])], { type: "image/jpeg" });
}
