// Reading a document in byte ranges over the local-file scheme, which answers
// at most this many bytes per request.
export const MAX_ANSWER = 1_024_000;

/** "bytes 0-99/1234" → {first: 0, last: 99, total: 1234}; null when unreadable. */
export function parseContentRange(header: string | null): { first: number; last: number; total: number } | null {
  const match = header && /^bytes (\d+)-(\d+)\/(\d+)$/.exec(header.trim());
  if (!match) return null;
  const [first, last, total] = match.slice(1).map(Number);
  return last >= first && total > last ? { first, last, total } : null;
}

/** An answer that is not a file's bytes, named as pdf.js names it. */
class ResponseError extends Error {
  override name = "ResponseException";
  constructor(readonly status: number) {
    super(`The file could not be read (${status}).`);
  }
}

async function fetchPiece(url: string, begin: number, end: number): Promise<Response> {
  const response = await fetch(url, { cache: "no-store", headers: { Range: `bytes=${begin}-${end - 1}` } });
  if (!response.ok) throw new ResponseError(response.status);
  return response;
}

export interface Head {
  length: number;
  bytes: Uint8Array;
}

/** The first bytes of a file and its length; a 200 answer carries the whole file. */
export async function readHead(url: string): Promise<Head> {
  let response: Response;
  try {
    response = await fetchPiece(url, 0, MAX_ANSWER);
  } catch (error) {
    // An empty file has no satisfiable range.
    if (error instanceof ResponseError && error.status === 416) return { length: 0, bytes: new Uint8Array(0) };
    throw error;
  }
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (response.status === 200) return { length: bytes.length, bytes };
  const range = parseContentRange(response.headers.get("Content-Range"));
  if (!range || range.first !== 0) throw new ResponseError(response.status);
  return { length: range.total, bytes };
}

/** Bytes [begin, end) of a file of the given length, read piece by piece. */
export async function readRange(url: string, begin: number, end: number, length: number): Promise<Uint8Array> {
  const out = new Uint8Array(end - begin);
  let at = begin;
  while (at < end) {
    const response = await fetchPiece(url, at, Math.min(end, at + MAX_ANSWER));
    const range = parseContentRange(response.headers.get("Content-Range"));
    // A changed length means the file changed under us: its bytes no longer fit.
    if (response.status !== 206 || !range || range.first !== at || range.total !== length)
      throw new ResponseError(response.status);
    const piece = new Uint8Array(await response.arrayBuffer());
    const take = Math.min(piece.length, end - at);
    if (take === 0) throw new ResponseError(response.status);
    out.set(piece.subarray(0, take), at - begin);
    at += take;
  }
  return out;
}
