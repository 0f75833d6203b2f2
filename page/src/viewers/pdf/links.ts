// Link rectangles of a page and where a click on one goes.

export interface PdfLink {
  /** Rectangle in page units at scale 1, origin at the page's top left. */
  x: number;
  y: number;
  w: number;
  h: number;
  url?: string;
  dest?: unknown;
  action?: string;
}

interface Annotation {
  subtype?: unknown;
  rect?: unknown;
  url?: unknown;
  dest?: unknown;
  action?: unknown;
}

interface Viewport {
  convertToViewportPoint(x: number, y: number): number[];
}

/** The Link annotations that lead somewhere, as rectangles on the page at scale 1. */
export function linkList(annotations: readonly Annotation[], viewport: Viewport): PdfLink[] {
  const links: PdfLink[] = [];
  for (const a of annotations) {
    if (a.subtype !== "Link" || !Array.isArray(a.rect) || a.rect.length < 4) continue;
    const url = typeof a.url === "string" ? a.url : undefined;
    const action = typeof a.action === "string" ? a.action : undefined;
    const dest = a.dest ?? undefined;
    if (url === undefined && dest === undefined && action === undefined) continue;
    const [x1, y1] = viewport.convertToViewportPoint(a.rect[0], a.rect[1]);
    const [x2, y2] = viewport.convertToViewportPoint(a.rect[2], a.rect[3]);
    links.push({
      x: Math.min(x1, x2),
      y: Math.min(y1, y2),
      w: Math.abs(x2 - x1),
      h: Math.abs(y2 - y1),
      ...(url !== undefined && { url }),
      ...(dest !== undefined && { dest }),
      ...(action !== undefined && { action }),
    });
  }
  return links;
}

type LinkRoute =
  | { kind: "open"; url: string }
  | { kind: "page"; to: "first" | "last" | "next" | "prev" }
  | { kind: "dest"; dest: unknown }
  | null;

const namedPages: Record<string, "first" | "last" | "next" | "prev"> = {
  FirstPage: "first",
  LastPage: "last",
  NextPage: "next",
  PrevPage: "prev",
};

/** What following a link does; null for nothing. Only web and mail addresses leave the program. */
export function linkRoute(link: Pick<PdfLink, "url" | "dest" | "action">): LinkRoute {
  if (link.url !== undefined) return /^(https?|mailto):/i.test(link.url) ? { kind: "open", url: link.url } : null;
  if (link.dest !== undefined) return { kind: "dest", dest: link.dest };
  const to = link.action !== undefined && Object.hasOwn(namedPages, link.action) ? namedPages[link.action] : undefined;
  return to ? { kind: "page", to } : null;
}
