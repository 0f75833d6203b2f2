// The pane model: one pane or two side by side, and which one has focus.
// Every transition is a pure function of the state.
import type { DocumentInfo } from "../../viewers/types";

interface PaneEntry {
  /** Keys the pane's element, so a pane keeps its viewer when the other goes. */
  id: number;
  path: string | null;
  zoom: number;
}

export interface PaneState {
  panes: PaneEntry[];
  focus: number;
}

let nextId = 0;

function newPane(path: string | null, zoom: number): PaneEntry {
  return { id: nextId++, path, zoom };
}

export function singlePane(zoom: number): PaneState {
  return { panes: [newPane(null, zoom)], focus: 0 };
}

export const focusedPane = (state: PaneState): PaneEntry => state.panes[state.focus] ?? state.panes[0];

const withPath = (state: PaneState, index: number, path: string | null): PaneEntry[] =>
  state.panes.map((p, i) => (i === index ? { ...p, path } : p));

/** Focuses the pane that shows path, else puts path into the focused pane. */
export function showPath(state: PaneState, path: string): PaneState {
  const shown = state.panes.findIndex((p) => p.path === path);
  if (shown >= 0) return shown === state.focus ? state : { ...state, focus: shown };
  return { ...state, panes: withPath(state, state.focus, path) };
}

/** Shows path in the other pane, adding it when there is one pane. */
export function showBeside(state: PaneState, path: string): PaneState {
  if (focusedPane(state).path === path) return state;
  if (state.panes.length === 1) {
    return { panes: [...state.panes, newPane(path, state.panes[0].zoom)], focus: 1 };
  }
  const other = state.focus === 0 ? 1 : 0;
  return { panes: withPath(state, other, path), focus: other };
}

/** Joins two panes into the focused one, or splits one pane with the next document beside it. */
export function toggleSplit(state: PaneState, documents: readonly DocumentInfo[]): PaneState {
  if (state.panes.length === 2) return { panes: [focusedPane(state)], focus: 0 };
  const first = state.panes[0];
  const index = documents.findIndex((d) => d.path === first.path);
  const differs = (d: DocumentInfo) => d.path !== first.path;
  const next = documents.slice(index + 1).find(differs) ?? documents.find(differs);
  return { panes: [first, newPane(next?.path ?? null, first.zoom)], focus: 1 };
}

export function setPaneZoom(state: PaneState, index: number, zoom: number): PaneState {
  return { ...state, panes: state.panes.map((p, i) => (i === index ? { ...p, zoom } : p)) };
}

export function focusPane(state: PaneState, index: number): PaneState {
  return index === state.focus || !state.panes[index] ? state : { ...state, focus: index };
}

export function closePane(state: PaneState, index: number): PaneState {
  const panes = state.panes.filter((_, i) => i !== index);
  return panes.length === 0 ? state : { panes, focus: 0 };
}

/**
 * After closed was removed from the list at index: each pane that showed it
 * takes the nearest following document no pane shows, else the nearest one
 * before; a second pane left empty goes away.
 */
export function replaceClosed(
  state: PaneState,
  closed: string,
  remaining: readonly DocumentInfo[],
  index: number,
): PaneState {
  const candidates = [...remaining.slice(index), ...remaining.slice(0, index).reverse()].map((d) => d.path);
  const shown = new Set(state.panes.map((p) => p.path));
  let emptied = -1;
  const panes = state.panes.map((p, i) => {
    if (p.path !== closed) return p;
    const path = candidates.find((c) => !shown.has(c)) ?? null;
    if (path === null) emptied = i;
    else shown.add(path);
    return { ...p, path };
  });
  if (panes.length === 2 && emptied >= 0) return { panes: panes.filter((_, i) => i !== emptied), focus: 0 };
  return { panes, focus: state.focus };
}
