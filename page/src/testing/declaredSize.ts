// Zips that lie about what a member unpacks to.

/**
 * Makes the central directory say that `member` (by default its last entry)
 * unpacks to `size` bytes; with `local`, the member's local header says so too.
 */
export function declareSize(
  zip: Uint8Array,
  size: number,
  { member, local = false }: { member?: string; local?: boolean } = {},
): Uint8Array {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const end = zip.length - 22;
  if (view.getUint32(end, true) !== 0x06054b50) throw new Error("a zip without a comment was expected");
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  let target = -1;
  for (let i = 0; i < count; i++) {
    const nameLength = view.getUint16(at + 28, true);
    const name = new TextDecoder().decode(zip.subarray(at + 46, at + 46 + nameLength));
    if (member === undefined || name === member) target = at;
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  if (target < 0) throw new Error(`no member ${member}`);
  view.setUint32(target + 24, size, true);
  if (local) view.setUint32(view.getUint32(target + 42, true) + 22, size, true);
  return zip;
}
