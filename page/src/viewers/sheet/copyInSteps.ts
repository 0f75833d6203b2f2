// A copy of a big buffer made over several tasks, so that no one task holds
// the page thread for long.

/** Bytes copied per task. */
export const COPY_STEP = 4 << 20;

/** A copy of bytes, or null when stopped() held before it was complete. */
export function copyInSteps(bytes: ArrayBuffer, stopped: () => boolean, step = COPY_STEP): Promise<ArrayBuffer | null> {
  const from = new Uint8Array(bytes);
  const copy = new Uint8Array(from.length);
  return new Promise((resolve) => {
    let at = 0;
    const next = () => {
      if (stopped()) {
        resolve(null);
        return;
      }
      const end = Math.min(at + step, from.length);
      copy.set(from.subarray(at, end), at);
      at = end;
      if (at === from.length) resolve(copy.buffer);
      else setTimeout(next, 0);
    };
    next();
  });
}
