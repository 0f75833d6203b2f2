// Which addresses a document's HTML may make the engine load. Only what the
// program already holds: inline data, blobs it made, and its own local files.

// Tabs and line ends vanish inside URLs; controls and spaces are cut at the ends.
const ignoredInside = /[\t\n\r]/g;
const trimmedEnds = /^[\u0000-\u0020]+|[\u0000-\u0020]+$/g;
const localReference = /^(?:data:|blob:|asset:\/\/localhost\/)/i;

// SVG is parsed by the engine when shown: it goes through the SVG door first.
const svgData = /^data:image\/svg\+xml[;,]/i;

/** Whether an address names data the program holds rather than something to fetch (inline SVG is checked first). */
export function isLocalReference(url: string): boolean {
  const text = url.replace(ignoredInside, "").replace(trimmedEnds, "");
  return localReference.test(text) && !svgData.test(text);
}

const schemeOrNetwork = /^(?:[a-z][a-z0-9+.-]*:|[\\/]{2})/i;

/** Whether an address is relative to the page itself ("img/a.png", not "//host" or "https:"). */
export function isRelativeReference(url: string): boolean {
  const text = url.replace(ignoredInside, "").replace(trimmedEnds, "");
  return text !== "" && !schemeOrNetwork.test(text);
}

/** Whether a reference stays inside its own document ("#gradient"). */
export function isFragmentReference(url: string): boolean {
  return url.replace(ignoredInside, "").replace(trimmedEnds, "").startsWith("#");
}

const space = /[\t\n\f\r ]/;

/** The addresses of a srcset list, parsed the way the engine reads it. */
export function srcsetUrls(srcset: string): string[] {
  const urls: string[] = [];
  let i = 0;
  const n = srcset.length;
  while (i < n) {
    while (i < n && (space.test(srcset[i]) || srcset[i] === ",")) i++;
    if (i >= n) break;
    let start = i;
    while (i < n && !space.test(srcset[i])) i++;
    let url = srcset.slice(start, i);
    if (url.endsWith(",")) {
      url = url.replace(/,+$/, "");
    } else {
      // Descriptors run to the next comma outside parentheses.
      let depth = 0;
      for (; i < n; i++) {
        const c = srcset[i];
        if (c === "(") depth++;
        else if (c === ")") depth = Math.max(0, depth - 1);
        else if (c === "," && depth === 0) break;
      }
      start = i;
    }
    urls.push(url);
  }
  return urls;
}

/** Undoes CSS escapes, so "u\72l(" and "\68ttps" read as what the engine sees. */
export function unescapeCss(text: string): string {
  return text.replace(/\\(?:([0-9a-fA-F]{1,6})[\t\n\f\r ]?|(\r\n|[\n\f\r])|([\s\S]))/g, (_, hex, newline, char) => {
    if (hex) {
      const code = parseInt(hex, 16);
      return code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)
        ? "\ufffd"
        : String.fromCodePoint(code);
    }
    if (newline) return "";
    return char;
  });
}

// url(...) with or without quotes, and the bare strings image-set() and
// @import accept as addresses.
const urlFunction = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)\s]*))/gi;
const stringReferrers = /(?:image-set|image|cross-fade)\(|@import/i;
const quoted = /"([^"]*)"|'([^']*)'/g;

/** Every address a piece of CSS (a value, a declaration list or a sheet) refers to. */
export function cssUrls(css: string): string[] {
  const text = unescapeCss(css);
  const urls: string[] = [];
  for (const m of text.matchAll(urlFunction)) urls.push(m[1] ?? m[2] ?? m[3] ?? "");
  if (stringReferrers.test(text)) {
    const withoutUrls = text.replace(urlFunction, "");
    for (const m of withoutUrls.matchAll(quoted)) urls.push(m[1] ?? m[2] ?? "");
  }
  return urls;
}

/** Whether every address in a piece of CSS is allowed (local by default) or points inside the document. */
export function cssIsLocal(css: string, allowed: (url: string) => boolean = isLocalReference): boolean {
  return cssUrls(css).every((url) => allowed(url) || isFragmentReference(url));
}

/** What a held reference may become once the user asks for it: a picture from the web. */
export type ReferenceClass = "keep" | "remote" | "drop";

/**
 * Sorts an address by what loading it would do: keep what the program holds
 * (and same-document references), "remote" for the web, drop the rest. The
 * engine's own parsing decides the scheme, so "https:\\host", "ht\ttps:"
 * and the like read as what they are.
 */
export function classifyReference(url: string): ReferenceClass {
  const text = url.replace(ignoredInside, "").replace(trimmedEnds, "");
  if (text.startsWith("#") || isLocalReference(text)) return "keep";
  if (/^[\\/]{2}/.test(text)) return "remote";
  // Relative to the program's own page: nothing from the web.
  if (isRelativeReference(text)) return "drop";
  let parsed: URL;
  try {
    parsed = new URL(text, document.baseURI);
  } catch {
    return "drop";
  }
  if (parsed.protocol === "http:" || parsed.protocol === "https:") return "remote";
  return isLocalReference(parsed.href) ? "keep" : "drop";
}
