// The files the program was started with, asked for while the frame is still
// being built: their facts and their viewer's code arrive in parallel with
// the first render instead of after it; the viewer's code starts on the
// name's extension, before the facts are in.
import { inShell, invoke } from "../../ground/bridge";
import { preloadViewer } from "../../viewers/host";
import { viewerFor } from "../../viewers/registry";
import type { DocumentInfo } from "../../viewers/types";

let taken: Promise<string[]> | null = null;
// The first file, once its viewer is ready for it.
let ready: Promise<DocumentInfo | null> | null = null;

/** The extension as the shell gives it: after the name's last dot, lower case. */
export function extensionOf(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}
const stats = new Map<string, Promise<DocumentInfo>>();

/**
 * Loads the code of the document's viewer and lets it start on the document
 * before it mounts; settles once the viewer can show it at its first render.
 */
export function prepareShown(doc: DocumentInfo): Promise<void> {
  const viewer = viewerFor(doc);
  if (!viewer) return Promise.resolve();
  const code = preloadViewer(viewer.Component);
  const prepared = viewer.prepare?.(doc);
  return Promise.all([code, prepared]).then(
    () => {},
    () => {},
  );
}

/**
 * Starts on a document by its name alone, while the shell looks at the file:
 * the extension picks most viewers, whose code starts loading and which may
 * start reading.
 */
export function startOnName(path: string): void {
  const ext = extensionOf(path);
  const guess = viewerFor({ ext, isText: false });
  if (guess) void preloadViewer(guess.Component);
  guess?.prefetch?.(path, ext);
}

/** Takes the opened-files queue now and starts on the first document. */
export function startEarlyOpen(): void {
  if (!inShell || taken) return;
  taken = invoke("take_opened_files");
  ready = taken.then(
    (paths) => {
      const first = paths[0];
      if (first === undefined) return null;
      startOnName(first);
      const stat = invoke("stat_document", { path: first });
      stats.set(first, stat);
      return stat.then(
        (doc) => prepareShown(doc).then(() => doc),
        () => null,
      );
    },
    () => null,
  );
}

/**
 * The program's first file once its viewer can show it at its first render,
 * or null when there is none or it takes longer than limit ms; once. The
 * frame that mounts with it shows it at once and does not ask again.
 */
export function firstDocument(limit: number): Promise<DocumentInfo | null> {
  const answer = ready;
  ready = null;
  if (!answer) return Promise.resolve(null);
  return new Promise((resolve) => {
    let over = false;
    const timer = setTimeout(() => {
      over = true;
      resolve(null);
    }, limit);
    void answer.then((doc) => {
      if (over) return;
      clearTimeout(timer);
      if (doc) stats.delete(doc.path);
      resolve(doc);
    });
  });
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
