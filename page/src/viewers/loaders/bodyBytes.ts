// A response body read into one buffer chunk by chunk. The engine's own
// arrayBuffer() grows one buffer as a long body arrives and stalls the page
// thread for hundreds of milliseconds on a large file.

/** The body's bytes; filled as they arrive when the length is announced. */
export async function bodyBytes(response: Response): Promise<ArrayBuffer> {
  const announced = Number(response.headers.get("content-length") ?? NaN);
  if (!response.body || !Number.isSafeInteger(announced) || announced <= 0) return response.arrayBuffer();
  const reader = response.body.getReader();
  let out = new Uint8Array(announced);
  let at = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (at + value.length > out.length) {
      const larger = new Uint8Array(Math.max(out.length * 2, at + value.length));
      larger.set(out.subarray(0, at));
      out = larger;
    }
    out.set(value, at);
    at += value.length;
  }
  return at === out.length ? out.buffer : out.slice(0, at).buffer;
}
