// Moving a document out of the main window into a window of its own.
import type { WindowOptions } from "../../ground/bridge";
import type { DocumentInfo } from "../../viewers/types";

let last = 0;

/** "pop-" and a number that only grows, so two pop-outs never share a label. */
export function nextPopOutLabel(now: number = Date.now()): string {
  last = Math.max(now, last + 1);
  return "pop-" + last;
}

/** A background window is placed off-screen and takes no focus. */
export function popOutOptions(title: string, background: boolean): WindowOptions {
  const options: WindowOptions = { url: "index.html", title, width: 640, height: 520, minWidth: 360, minHeight: 260 };
  return background ? { ...options, x: -20000, y: 200, focus: false } : options;
}

export interface PopOutHost {
  inShell: boolean;
  /** The latest open documents. */
  documents(): readonly DocumentInfo[];
  background(): boolean;
  /** Stores the path under the new window's hand-over key. */
  handOver(label: string, path: string): void;
  createWindow(label: string, options: WindowOptions): Promise<void>;
  closeDocuments(paths: string[]): void;
  failed(text: string): void;
}

/**
 * Hands the path over, asks for the window and closes the document here at
 * once; a window that cannot be made sets the banner.
 */
export function popOut(host: PopOutHost, path: string): void {
  if (!host.inShell) return;
  const doc = host.documents().find((d) => d.path === path);
  if (!doc) return;
  const label = nextPopOutLabel();
  host.handOver(label, path);
  host.createWindow(label, popOutOptions(doc.name, host.background())).catch((e: unknown) => {
    host.failed(`Could not pop out ${doc.name}: ${String(e)}`);
  });
  host.closeDocuments([path]);
}
