// The document's outline as the flat list the Contents menu shows.
import type { OutlineItem } from "../host";

const OUTLINE_LIMIT = 3000;

interface PdfOutlineNode {
  title?: unknown;
  dest?: unknown;
  items?: readonly PdfOutlineNode[];
}

/** Depth-first, in document order, up to the limit. */
export function flattenOutline(
  nodes: readonly PdfOutlineNode[] | null | undefined,
  limit = OUTLINE_LIMIT,
): OutlineItem[] {
  const out: OutlineItem[] = [];
  const walk = (list: readonly PdfOutlineNode[] | null | undefined, depth: number) => {
    for (const node of list ?? []) {
      if (out.length >= limit) return;
      out.push({ title: typeof node.title === "string" ? node.title : "", depth, target: node.dest });
      walk(node.items, depth + 1);
    }
  };
  walk(nodes, 0);
  return out;
}

/** Gives every entry its page, all at once; an entry whose page fails keeps none. */
export async function withPages(
  items: readonly OutlineItem[],
  pageOf: (target: unknown) => Promise<number | null>,
): Promise<OutlineItem[]> {
  return Promise.all(
    items.map(async (item) => {
      const page = await pageOf(item.target).catch(() => null);
      return page === null ? { ...item } : { ...item, page };
    }),
  );
}

/** The last entry whose page is known and not after the current page. */
export function currentEntry(items: readonly OutlineItem[], current: number): number | undefined {
  let found: number | undefined;
  items.forEach((item, index) => {
    if (item.page !== undefined && item.page <= current) found = index;
  });
  return found;
}
