// The open documents and the panes, changed together when documents close.
import type { DocumentInfo } from "../../viewers/types";
import { replaceClosed, type PaneState } from "./panes";

export interface FrameState {
  documents: readonly DocumentInfo[];
  panes: PaneState;
}

/** Adds doc, or replaces the record with the same path in its place. */
export function upsertDocument(documents: readonly DocumentInfo[], doc: DocumentInfo): DocumentInfo[] {
  const index = documents.findIndex((d) => d.path === doc.path);
  if (index < 0) return [...documents, doc];
  return documents.map((d, i) => (i === index ? doc : d));
}

/** Closes each open path in order, moving the panes that showed it on. */
export function closeDocuments(state: FrameState, paths: readonly string[]): FrameState {
  let { documents, panes } = state;
  for (const path of paths) {
    const index = documents.findIndex((d) => d.path === path);
    if (index < 0) continue;
    documents = documents.filter((_, i) => i !== index);
    panes = replaceClosed(panes, path, documents, index);
  }
  return { documents, panes };
}
