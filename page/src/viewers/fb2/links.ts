const schemes = new Set(["http:", "https:", "mailto:"]);

/** A link's address as the book may keep it: "#…", or an http, https or mailto address. */
export function keptHref(href: string): string | null {
  if (href.startsWith("#")) return href;
  try {
    return schemes.has(new URL(href).protocol) ? href : null;
  } catch {
    return null;
  }
}
