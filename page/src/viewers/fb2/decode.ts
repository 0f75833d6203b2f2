// A FictionBook's text: by its byte-order mark, else by the encoding its XML
// declaration names, else UTF-8.

function decodeWith(label: string, bytes: Uint8Array): string {
  try {
    return new TextDecoder(label).decode(bytes);
  } catch {
    return new TextDecoder("utf-8").decode(bytes);
  }
}

export function decodeFb2(bytes: Uint8Array): string {
  let text: string;
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) text = decodeWith("utf-8", bytes);
  else if (bytes[0] === 0xff && bytes[1] === 0xfe) text = decodeWith("utf-16le", bytes);
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) text = decodeWith("utf-16be", bytes);
  else {
    const head = new TextDecoder("latin1").decode(bytes.subarray(0, 200));
    const label = /encoding\s*=\s*["']([^"']*)["']/i.exec(head)?.[1];
    text = decodeWith(label || "utf-8", bytes);
  }
  // The text is decoded now; a declared encoding the parser does not know would fail it.
  return text.replace(/^(\uFEFF?<\?xml\b[^>]*?)\s+encoding\s*=\s*(["'])[^"']*\2/i, "$1");
}
