// Filtering and ranking of the command menu's entries.
import type { MenuCommand } from "./types";

/** The query lower-cased and split at white space, without empty words. */
export function queryWords(query: string): string[] {
  return query
    .toLowerCase()
    .split(/\s+/)
    .filter((w) => w !== "");
}

/** 0 unless every word is in the title or detail; then 3 for a title prefix, 2 for inside the title, else 1. */
export function scoreCommand(entry: Pick<MenuCommand, "title" | "detail">, words: readonly string[]): number {
  if (words.length === 0) return 3;
  const title = entry.title.toLowerCase();
  const text = `${title} ${(entry.detail ?? "").toLowerCase()}`;
  if (!words.every((w) => text.includes(w))) return 0;
  const first = words[0];
  if (title.startsWith(first)) return 3;
  return title.includes(first) ? 2 : 1;
}

/** Sections in order of first appearance; inside each, matches by score, ties in list order. */
export function rankCommands<T extends MenuCommand>(commands: readonly T[], query: string): T[] {
  const words = queryWords(query);
  const sections = new Map<string, { entry: T; score: number }[]>();
  for (const entry of commands) {
    if (!sections.has(entry.section)) sections.set(entry.section, []);
    const score = scoreCommand(entry, words);
    if (score > 0) sections.get(entry.section)!.push({ entry, score });
  }
  // sort is stable, so equal scores keep their list order.
  return [...sections.values()].flatMap((list) => list.sort((a, b) => b.score - a.score).map((s) => s.entry));
}
