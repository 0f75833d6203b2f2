// The book's table of contents as a flat outline.
import type { OutlineItem } from "../host";

export interface TocItem {
  label?: string;
  href?: string;
  id?: number;
  subitems?: TocItem[] | null;
}

export interface BookTarget {
  href: string;
  id?: number;
}

export function flattenToc(toc: readonly TocItem[], depth = 0, out: OutlineItem<BookTarget>[] = []) {
  for (const item of toc) {
    if (item.href) {
      out.push({ title: item.label?.trim() || "Untitled", depth, target: { href: item.href, id: item.id } });
      if (item.subitems) flattenToc(item.subitems, depth + 1, out);
    } else if (item.subitems) {
      flattenToc(item.subitems, depth + 1, out);
    }
  }
  return out;
}
