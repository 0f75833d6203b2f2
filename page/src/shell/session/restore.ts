// Merging a saved session into the frame once its documents have answered.
// Hand-edited or damaged records are cleaned on the way: each path is kept
// once, a pinned path is in no group, a path is in one group, ids are unique.
import type { SavedGroup, SavedSession } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import type { Arrangement, DocumentGroup } from "../sidebar/groups";

export interface Restored extends Arrangement {
  documents: DocumentInfo[];
  /** The path to show when the focused pane was empty, else null. */
  show: string | null;
  /** Saved paths that could not be restored, each counted once. */
  missing: number;
}

export interface CurrentState extends Arrangement {
  documents: readonly DocumentInfo[];
}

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
  const documents = [
    ...restored.filter((p) => !open.has(p)).map((p) => answers.get(p)!),
    ...current.documents,
  ];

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

/** The record the session setting holds. */
export function sessionOf(state: CurrentState): SavedSession {
  return {
    paths: state.documents.map((d) => d.path),
    pins: [...state.pins],
    groups: state.groups.map((g) => ({ ...g, paths: [...g.paths] })),
  };
}
