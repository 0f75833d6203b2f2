// A whole file read range by range into one buffer, a few ranges at a time:
// the page thread gets its turns between the answers, where one answer of a
// large file keeps it busy for seconds.
import { bodyBytes } from "./bodyBytes";

/** The most bytes the shell answers for one range. */
export const RANGE_BYTES = 1024000;

/** Ranges asked at once. */
const LANES = 4;

const NO_CACHE = { cache: "no-store" } as const;

function rangeOf(response: Response): { first: number; total: number } | null {
  const match = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(response.headers.get("content-range")?.trim() ?? "");
  if (response.status !== 206 || !match) return null;
  const [first, last, total] = match.slice(1).map(Number);
  return last >= first && total > last ? { first, total } : null;
}

async function whole(url: string): Promise<ArrayBuffer> {
  const response = await fetch(url, NO_CACHE);
  if (!response.ok) throw new Error(`Could not read the file (${response.status}).`);
  return bodyBytes(response);
}

const ask = (url: string, from: number, to: number) =>
  fetch(url, { ...NO_CACHE, headers: { Range: `bytes=${from}-${to - 1}` } });

/** The file's bytes; read whole when ranges are not answered or the file changes meanwhile. */
export async function rangedBytes(url: string, step = RANGE_BYTES, lanes = LANES): Promise<ArrayBuffer> {
  const response = await ask(url, 0, step);
  const range = rangeOf(response);
  if (!range) {
    if (response.status === 200) return bodyBytes(response);
    void response.body?.cancel();
    // An empty file has no first range.
    if (response.status === 416) return whole(url);
    throw new Error(`Could not read the file (${response.status}).`);
  }
  const { total } = range;
  const out = new Uint8Array(total);
  const head = new Uint8Array(await response.arrayBuffer());
  if (head.length === 0 || head.length > total) return whole(url);
  out.set(head);
  let next = head.length;
  let changed = false;
  const lane = async () => {
    while (!changed && next < total) {
      const from = next;
      const to = Math.min(total, from + step);
      next = to;
      const answer = await ask(url, from, to);
      const got = rangeOf(answer);
      if (!got || got.first !== from || got.total !== total) {
        void answer.body?.cancel();
        changed = true;
        return;
      }
      const bytes = new Uint8Array(await answer.arrayBuffer());
      if (bytes.length !== to - from) {
        changed = true;
        return;
      }
      out.set(bytes, from);
    }
  };
  await Promise.all(Array.from({ length: lanes }, lane));
  return changed ? whole(url) : out.buffer;
}

/** Takes a file's bytes in order as they come. */
export interface ByteSink {
  /** The file is read from its start (again, after a change): `total` bytes, NaN when not known. */
  begin(total: number): void;
  part(bytes: Uint8Array): void;
}

async function streamBody(response: Response, sink: ByteSink): Promise<void> {
  const announced = Number(response.headers.get("content-length") ?? NaN);
  sink.begin(Number.isSafeInteger(announced) ? announced : NaN);
  if (!response.body) {
    sink.part(new Uint8Array(await response.arrayBuffer()));
    return;
  }
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    sink.part(value);
  }
}

async function streamWhole(url: string, sink: ByteSink): Promise<void> {
  const response = await fetch(url, NO_CACHE);
  if (!response.ok) throw new Error(`Could not read the file (${response.status}).`);
  return streamBody(response, sink);
}

/**
 * The file's bytes handed to sink in order, range by range, with a few
 * ranges asked ahead: the first `first` bytes come alone, so they can be
 * shown early. Read whole when ranges are not answered or the file changes
 * meanwhile (sink.begin is called again).
 */
export async function streamRanges(
  url: string,
  sink: ByteSink,
  first = RANGE_BYTES,
  step = RANGE_BYTES,
  lanes = LANES,
): Promise<void> {
  const response = await ask(url, 0, first);
  const range = rangeOf(response);
  if (!range) {
    if (response.status === 200) return streamBody(response, sink);
    void response.body?.cancel();
    if (response.status === 416) return streamWhole(url, sink);
    throw new Error(`Could not read the file (${response.status}).`);
  }
  const { total } = range;
  const head = new Uint8Array(await response.arrayBuffer());
  if (head.length === 0 || head.length > total) return streamWhole(url, sink);
  const part = async (from: number, to: number): Promise<Uint8Array | null> => {
    const answer = await ask(url, from, to);
    const got = rangeOf(answer);
    if (!got || got.first !== from || got.total !== total) {
      void answer.body?.cancel();
      return null;
    }
    const bytes = new Uint8Array(await answer.arrayBuffer());
    return bytes.length === to - from ? bytes : null;
  };
  let next = head.length;
  const ahead: Array<Promise<Uint8Array | null>> = [];
  const askAhead = () => {
    while (ahead.length < lanes && next < total) {
      const from = next;
      next = Math.min(total, from + step);
      const asked = part(from, next);
      // Those left unread when the file is read whole fail unseen.
      asked.catch(() => undefined);
      ahead.push(asked);
    }
  };
  askAhead();
  sink.begin(total);
  sink.part(head);
  while (ahead.length > 0) {
    const bytes = await ahead.shift()!;
    if (!bytes) return streamWhole(url, sink);
    askAhead();
    sink.part(bytes);
  }
}

/** A file read at any place in ranges: its bytes from..to (fewer past its end). */
export interface RangeSource {
  size: number;
  read(from: number, to: number): Promise<Uint8Array>;
}

/** The failure of a read from a RangeSource whose file changed. */
export const CHANGED_TEXT = "The file changed while it was read.";

/** Bytes in memory as a RangeSource. */
export function bytesSource(bytes: Uint8Array): RangeSource {
  return { size: bytes.length, read: async (from, to) => bytes.subarray(from, Math.max(from, to)) };
}

/**
 * The file at url read in the ranges asked: a read of less than `ahead`
 * bytes asks `ahead` and keeps them for the reads that follow; a longer one
 * is asked in answers of at most `step` and not kept. The first `ahead`
 * bytes (and with `tail` the last, at once) are read at the start. Null
 * when ranges are not answered; a read fails once the file changes.
 */
export async function rangeSource(
  url: string,
  { ahead = 128 * 1024, tail = false, step = RANGE_BYTES }: { ahead?: number; tail?: boolean; step?: number } = {},
): Promise<RangeSource | null> {
  const [first, last] = await Promise.all([
    ask(url, 0, ahead),
    tail ? fetch(url, { ...NO_CACHE, headers: { Range: `bytes=-${ahead}` } }) : null,
  ]);
  const range = rangeOf(first);
  const end = last && rangeOf(last);
  if (!range || range.first !== 0) {
    void first.body?.cancel();
    void last?.body?.cancel();
    return null;
  }
  const size = range.total;
  const spans: Array<{ from: number; bytes: Uint8Array }> = [
    { from: 0, bytes: new Uint8Array(await first.arrayBuffer()) },
  ];
  if (end && end.total === size && end.first === Math.max(0, size - ahead))
    spans.push({ from: end.first, bytes: new Uint8Array(await last.arrayBuffer()) });
  else void last?.body?.cancel();
  const fetchRange = async (from: number, to: number, out: Uint8Array, at: number) => {
    const answer = await ask(url, from, to);
    const got = rangeOf(answer);
    const bytes = got && got.first === from && got.total === size ? new Uint8Array(await answer.arrayBuffer()) : null;
    if (!bytes) void answer.body?.cancel();
    if (!bytes || bytes.length !== to - from) throw new Error(CHANGED_TEXT);
    out.set(bytes, at);
  };
  const read = async (from: number, to: number) => {
    to = Math.min(to, size);
    if (from >= to) return new Uint8Array(0);
    const span = spans.find((s) => s.from <= from && to <= s.from + s.bytes.length);
    if (span) return span.bytes.subarray(from - span.from, to - span.from);
    if (to - from < ahead) {
      const ends = Math.min(size, from + ahead);
      const bytes = new Uint8Array(ends - from);
      await fetchRange(from, ends, bytes, 0);
      spans.push({ from, bytes });
      return bytes.subarray(0, to - from);
    }
    const out = new Uint8Array(to - from);
    for (let at = from; at < to; at += step) await fetchRange(at, Math.min(to, at + step), out, at - from);
    return out;
  };
  return { size, read };
}
