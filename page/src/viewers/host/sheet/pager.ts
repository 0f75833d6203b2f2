// Maps a virtual length past the engine's box limit (about 33.5 M px) onto a
// canvas of at most CAP: small steps move 1:1, jumps move proportionally.

/** Well below the box limit: the engine missed hits on boxes placed near 16 M px. */
export const CAP = 8_000_000;

export interface Pager {
  /** The virtual length. */
  total: number;
  /** The visible length. */
  view: number;
  /** The canvas length: total, or CAP. */
  canvas: number;
  pages: number;
  pageSize: number;
  /** Offset added per page. */
  jump: number;
}

export interface PagerPlace {
  page: number;
  /** Virtual minus real position. */
  offset: number;
  /** The virtual position of the view's start. */
  virtual: number;
  /** The real position to write back, when the offset changed. */
  write: number | null;
}

export function makePager(total: number, view: number, cap = CAP): Pager {
  if (total <= cap) return { total, view, canvas: total, pages: 1, pageSize: total, jump: 0 };
  const pageSize = cap / 100;
  const pages = Math.ceil(total / pageSize);
  return { total, view, canvas: cap, pages, pageSize, jump: (total - cap) / (pages - 1) };
}

export const pageOffset = (p: Pager, page: number): number => Math.round(page * p.jump);

/** The place for a real position, coming from previous on page. */
export function scrollPager(p: Pager, page: number, position: number, previous: number): PagerPlace {
  if (p.pages === 1) return { page: 0, offset: 0, virtual: position, write: null };
  const last = p.pages - 1;
  const room = Math.max(0, p.canvas - p.view);
  if (Math.abs(position - previous) > p.view) {
    // A jump (thumb, Home, End): proportional, the ends exact.
    const to =
      position >= room ? last : Math.min(last, Math.floor((position * (p.total - p.view)) / room / p.pageSize));
    const offset = pageOffset(p, to);
    return { page: to, offset, virtual: position + offset, write: null };
  }
  const y = Math.min(Math.max(0, position + pageOffset(p, page)), Math.max(0, p.total - p.view));
  const to = Math.min(last, Math.floor(y / p.pageSize));
  const offset = pageOffset(p, to);
  if (to === page) return { page, offset, virtual: position + offset, write: null };
  const write = Math.min(room, Math.max(0, y - offset));
  return { page: to, offset, virtual: write + offset, write };
}

/** The place that shows virtual position v (after a zoom or a jump from code). */
export function placeAt(p: Pager, v: number): PagerPlace {
  const y = Math.min(Math.max(0, v), Math.max(0, p.total - p.view));
  if (p.pages === 1) return { page: 0, offset: 0, virtual: y, write: y };
  const page = Math.min(p.pages - 1, Math.floor(y / p.pageSize));
  const offset = pageOffset(p, page);
  const write = Math.min(Math.max(0, p.canvas - p.view), Math.max(0, y - offset));
  return { page, offset, virtual: write + offset, write };
}
