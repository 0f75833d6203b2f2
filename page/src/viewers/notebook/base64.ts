// UTF-8 then base64, in chunks: spreading a large byte array into one call
// overflows the engine's argument limit.
const CHUNK = 0x8000;

export function base64OfText(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}
