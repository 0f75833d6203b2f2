// The one open flow every source of paths feeds.
import type { DocumentInfo } from "../../viewers/types";
import { fileName, shownName } from "./fileName";

export interface OpenFlowHost {
  /** The latest document list, read afresh for every path. */
  documents(): readonly DocumentInfo[];
  stat(path: string): Promise<DocumentInfo>;
  /** Starts on the document about to be shown by its name, while its facts are asked for. */
  expect?(path: string): void;
  /** Starts on the document about to be shown (its viewer's code, what it reads), before it mounts. */
  prepare?(doc: DocumentInfo): void;
  /** Adds the record, replacing one with the same path; the list is updated at once. */
  add(doc: DocumentInfo): void;
  /** The banner's number, noted when the call begins. */
  bannerSeq(): number;
  failed(text: string): void;
  /** A path opened: clears a banner set before the call began. */
  succeeded(since: number): void;
  show(path: string, beside: boolean): void;
  /** The paths opened or reused, in order; not called when there are none. */
  opened(paths: string[]): void;
}

const asText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Opens the paths one after another; resolves to the paths opened or reused. */
export async function openPaths(host: OpenFlowHost, paths: readonly string[], beside = false): Promise<string[]> {
  const since = host.bannerSeq();
  const opened: string[] = [];
  for (const path of paths) {
    if (host.documents().some((d) => d.path === path)) {
      opened.push(path);
      continue;
    }
    try {
      const asked = host.stat(path);
      if (opened.length === 0) host.expect?.(path);
      const doc = await asked;
      // The first path opened is the one shown.
      if (opened.length === 0) host.prepare?.(doc);
      host.add(doc);
      opened.push(doc.path);
      host.succeeded(since);
    } catch (e) {
      host.failed(`${shownName(fileName(path))}: ${asText(e)}`);
    }
  }
  if (opened.length === 0) return opened;
  host.show(opened[0], beside);
  host.opened(opened);
  return opened;
}
