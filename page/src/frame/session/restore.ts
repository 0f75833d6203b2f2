// Merging a saved session into the frame once its documents have answered.
// Hand-edited or damaged records are cleaned on the way: each path is kept
// once, a pinned path is in no group, a path is in one group, ids are unique.
import type { SavedGroup, SavedSession } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import type { Arrangement, DocumentGroup } from "../sidebar/groups";

interface Restored extends Arrangement {
  documents: DocumentInfo[];
  /** The path to show when the focused pane was empty, else null. */
  show: string | null;
  /** Saved paths that could not be restored, each counted once. */
  missing: number;
}

interface CurrentState extends Arrangement {
  documents: readonly DocumentInfo[];
}

/** How long the restore waits for one saved path (a dead network mount may never answer). */
export const RESTORE_LIMIT_MS = 3000;

export const nothingHeld: SavedSession = { paths: [], pins: [], groups: [] };

const absolute = /^(?:\/|[a-z]:[\\/]|\\\\)/i;

/** The saved paths worth asking about: absolute ones, each once. */
export function pathsToStat(saved: SavedSession): string[] {
  return [...new Set(saved.paths)].filter((p) => absolute.test(p));
}

export function missingText(n: number): string {
  return n === 1
    ? "1 saved file couldn't be found. It may have moved."
    : `${n} saved files couldn't be found. They may have moved.`;
}

/**
 * The restored documents (answers holds those found) go before the ones
 * already open; saved pins and groups keep only restored paths and come
 * before any made meanwhile.
 */
export function mergeRestore(
  saved: SavedSession,
  answers: ReadonlyMap<string, DocumentInfo>,
  current: CurrentState,
  focusedEmpty: boolean,
): Restored {
  const unique = [...new Set(saved.paths)];
  const restored = unique.filter((p) => absolute.test(p) && answers.has(p));
  const found = new Set(restored);
  const open = new Set(current.documents.map((d) => d.path));
  const documents = [...restored.filter((p) => !open.has(p)).map((p) => answers.get(p)!), ...current.documents];

  const savedPins = [...new Set(saved.pins)].filter((p) => found.has(p));
  const pins = [...savedPins, ...current.pins.filter((p) => !savedPins.includes(p))];
  const placed = new Set(pins);
  const ids = new Set<string>();
  const groups: DocumentGroup[] = [];
  const take = (g: SavedGroup, keep: (path: string) => boolean) => {
    if (ids.has(g.id)) return;
    ids.add(g.id);
    const paths = [...new Set(g.paths)].filter((p) => !placed.has(p) && keep(p));
    paths.forEach((p) => placed.add(p));
    if (paths.length > 0) groups.push({ id: g.id, name: g.name, color: g.color, folded: g.folded === true, paths });
  };
  saved.groups.forEach((g) => take(g, (p) => found.has(p)));
  current.groups.forEach((g) => take(g, () => true));

  const show = focusedEmpty ? (savedPins[0] ?? restored[0] ?? null) : null;
  return { documents, pins, groups, show, missing: unique.length - restored.length };
}

/**
 * The part of the saved session about paths that did not answer in time:
 * they are not opened, but stay saved with their pins and groups.
 */
export function heldBack(saved: SavedSession, late: ReadonlySet<string>): SavedSession {
  if (late.size === 0) return nothingHeld;
  const paths = [...new Set(saved.paths)].filter((p) => late.has(p));
  const pins = [...new Set(saved.pins)].filter((p) => late.has(p));
  const pinned = new Set(pins);
  const groups = saved.groups
    .map((g) => ({
      ...g,
      folded: g.folded === true,
      paths: [...new Set(g.paths)].filter((p) => late.has(p) && !pinned.has(p)),
    }))
    .filter((g) => g.paths.length > 0);
  return { paths, pins, groups };
}

/** The record the session setting holds; held paths that are open again are left to the live state. */
export function sessionOf(state: CurrentState, held: SavedSession = nothingHeld): SavedSession {
  const open = new Set(state.documents.map((d) => d.path));
  const keep = (p: string) => !open.has(p);
  const pins = [...state.pins, ...held.pins.filter((p) => keep(p) && !state.pins.includes(p))];
  const heldIn = (id: string) => held.groups.find((g) => g.id === id)?.paths.filter(keep) ?? [];
  const groups = state.groups.map((g) => ({ ...g, paths: [...g.paths, ...heldIn(g.id)] }));
  for (const g of held.groups) {
    const paths = g.paths.filter(keep);
    if (paths.length > 0 && !state.groups.some((s) => s.id === g.id))
      groups.push({ ...g, folded: g.folded === true, paths });
  }
  return {
    paths: [...open, ...held.paths.filter(keep)],
    pins,
    groups,
  };
}
