// The files the program was started with, asked for while the frame is still
// being built: their facts and their viewer's code arrive in parallel with
// the first render instead of after it; the viewer's code starts on the
// name's extension, before the facts are in.
import { inShell, invoke } from "../bridge";
import { preloadViewer } from "../../viewers/host";
import { viewerFor } from "../../viewers/registry";
import type { DocumentInfo } from "../../viewers/types";

let taken: Promise<string[]> | null = null;

/** The extension as the shell gives it: after the name's last dot, lower case. */
export function extensionOf(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}
const stats = new Map<string, Promise<DocumentInfo>>();

/** Loads the code of the document's viewer and lets it start on the document before it mounts. */
export function prepareShown(doc: DocumentInfo): void {
  const viewer = viewerFor(doc);
  if (viewer) preloadViewer(viewer.Component);
  viewer?.prepare?.(doc);
}

/** Takes the opened-files queue now and starts on the first document. */
export function startEarlyOpen(): void {
  if (!inShell || taken) return;
  taken = invoke("take_opened_files");
  taken.then(
    (paths) => {
      const first = paths[0];
      if (first === undefined) return;
      // The name's extension picks most viewers; their code starts loading
      // while the shell looks at the file.
      const ext = extensionOf(first);
      const guess = viewerFor({ ext, isText: false });
      if (guess) preloadViewer(guess.Component);
      guess?.prefetch?.(first, ext);
      const stat = invoke("stat_document", { path: first });
      stats.set(first, stat);
      stat.then(prepareShown, () => {});
    },
    () => {},
  );
}

/** The early take, once; null when there was none or it was handed out. */
export function takeEarlyOpened(): Promise<string[]> | null {
  const answer = taken;
  taken = null;
  return answer;
}

/** The early answer for path, once; undefined when there is none. */
export function earlyStat(path: string): Promise<DocumentInfo> | undefined {
  const answer = stats.get(path);
  stats.delete(path);
  return answer;
}
