const RECENT_LIMIT = 20;

/** The opened paths first, each once, then the earlier entries not among them. */
export function mergeRecent(opened: readonly string[], previous: readonly string[]): string[] {
  const head = [...new Set(opened)];
  const seen = new Set(head);
  return [...head, ...previous.filter((p) => !seen.has(p))].slice(0, RECENT_LIMIT);
}
