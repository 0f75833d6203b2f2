// Pins and coloured groups of open documents. Every operation is a pure
// function of the arrangement: a pinned path is in no group, a path is in at
// most one group, and a group with no paths is dropped.

export interface DocumentGroup {
  id: string;
  name: string;
  /** An id of groupColours; an unknown id paints with the first colour. */
  color: string;
  folded: boolean;
  paths: string[];
}

export interface Arrangement {
  pins: readonly string[];
  groups: readonly DocumentGroup[];
}

export const groupColours = [
  { id: "purple", label: "Purple", colour: "#7f77dd" },
  { id: "teal", label: "Teal", colour: "#1d9e75" },
  { id: "coral", label: "Coral", colour: "#d85a30" },
  { id: "pink", label: "Pink", colour: "#d4537e" },
  { id: "blue", label: "Blue", colour: "#378add" },
  { id: "amber", label: "Amber", colour: "#ba7517" },
  { id: "gray", label: "Gray", colour: "#888780" },
] as const;

export const colourOf = (id: string): string => (groupColours.find((c) => c.id === id) ?? groupColours[0]).colour;

let counter = 0;

/** "g" + the time in ms + "-" + a page-wide counter, never one already in use. */
export function groupId(groups: readonly DocumentGroup[], now = Date.now()): string {
  const taken = new Set(groups.map((g) => g.id));
  let id = `g${now}-${counter++}`;
  while (taken.has(id)) id = `g${now}-${counter++}`;
  return id;
}

/** A new unfolded group with the first colour none of groups uses, else colour (count mod 7). */
export function newGroup(groups: readonly DocumentGroup[], paths: readonly string[]): DocumentGroup {
  const used = new Set(groups.map((g) => g.color));
  const free = groupColours.find((c) => !used.has(c.id));
  const color = (free ?? groupColours[groups.length % groupColours.length]).id;
  return { id: groupId(groups), name: "New group", color, folded: false, paths: [...paths] };
}

/** The groups without the paths; groups left empty are dropped. */
export function removeFromGroups(groups: readonly DocumentGroup[], paths: readonly string[]): DocumentGroup[] {
  const gone = new Set(paths);
  return groups
    .map((g) => (g.paths.some((p) => gone.has(p)) ? { ...g, paths: g.paths.filter((p) => !gone.has(p)) } : g))
    .filter((g) => g.paths.length > 0);
}

/** Pinning moves the path to the end of the pins and out of every group. */
export function setPinned(a: Arrangement, path: string, on: boolean): Arrangement {
  const pins = a.pins.filter((p) => p !== path);
  if (!on) return { ...a, pins };
  return { pins: [...pins, path], groups: removeFromGroups(a.groups, [path]) };
}

/**
 * Moves the path, unpinned, to the end of the group with that id, or with
 * null into a new group of its own; answers the new group's id in that case.
 */
export function moveToGroup(
  a: Arrangement,
  path: string,
  id: string | null,
): { arrangement: Arrangement; created: string | null } {
  const pins = a.pins.filter((p) => p !== path);
  const groups = removeFromGroups(a.groups, [path]);
  if (id === null) {
    const group = newGroup(groups, [path]);
    return { arrangement: { pins, groups: [...groups, group] }, created: group.id };
  }
  const moved = groups.map((g) => (g.id === id ? { ...g, paths: [...g.paths, path] } : g));
  return { arrangement: { pins, groups: moved }, created: null };
}

type GroupChange = Partial<Pick<DocumentGroup, "name" | "color" | "folded">>;

export function updateGroup(groups: readonly DocumentGroup[], id: string, change: GroupChange): DocumentGroup[] {
  return groups.map((g) => (g.id === id ? { ...g, ...change } : g));
}

export function ungroup(groups: readonly DocumentGroup[], id: string): DocumentGroup[] {
  return groups.filter((g) => g.id !== id);
}

/** What closing documents leaves: their pins and group places go. */
export function withoutPaths(a: Arrangement, paths: readonly string[]): Arrangement {
  const gone = new Set(paths);
  return { pins: a.pins.filter((p) => !gone.has(p)), groups: removeFromGroups(a.groups, paths) };
}
