// How the engine decodes XML bytes: a byte-order mark, else UTF-16 told by
// the zero bytes of its first characters, else the declaration's label. A
// label of a two-byte encoding on bytes that read as ASCII means UTF-8, as
// the engine takes it.

/** The encoding the engine reads these bytes in, as a TextDecoder label. */
export function xmlEncoding(bytes: Uint8Array): string {
  const [a, b, c] = bytes;
  if (a === 0xef && b === 0xbb && c === 0xbf) return "utf-8";
  if (a === 0xff && b === 0xfe) return "utf-16le";
  if (a === 0xfe && b === 0xff) return "utf-16be";
  if (bytes.length >= 2 && a !== 0 && b === 0) return "utf-16le";
  if (bytes.length >= 2 && a === 0 && b !== 0) return "utf-16be";
  const head = new TextDecoder("latin1").decode(bytes.subarray(0, 200));
  const label = /^<\?xml[^>]*?encoding\s*=\s*["']([\w.:-]+)["']/.exec(head)?.[1];
  if (!label) return "utf-8";
  try {
    const encoding = new TextDecoder(label).encoding;
    return encoding.startsWith("utf-16") ? "utf-8" : encoding;
  } catch {
    return "utf-8";
  }
}

/** The bytes as text, decoded the way the engine will. */
export function decodeXml(bytes: Uint8Array): string {
  return new TextDecoder(xmlEncoding(bytes)).decode(bytes);
}
