// The page's side of usage statistics: the four shell commands behind one door.
import { inShell, invoke, type Args } from "../ground/bridge";
import { settingsExistedAtStart } from "../settings";
import type { DocumentInfo } from "../viewers/types";

export interface TelemetryStatus {
  available: boolean;
  on: boolean;
  notice_seen: boolean;
  existing: boolean;
}

/** Sends a usage event; fire and forget, a refusal is only logged. */
export function trackUsage(event: Args<"track">["event"]): void {
  if (!inShell) return;
  invoke("track", { event }).catch((e: unknown) => console.warn(`track: ${String(e)}`));
}

/** The stored status, or null outside the shell or when the shell cannot tell. */
export function startTelemetry(): Promise<TelemetryStatus | null> {
  if (!inShell) return Promise.resolve(null);
  return invoke("telemetry_start", { existing: settingsExistedAtStart }).catch((e: unknown) => {
    console.warn(`telemetry_start: ${String(e)}`);
    return null;
  });
}

export const setTelemetry = (on: boolean) => invoke("set_telemetry", { on });

export const dismissTelemetryNotice = () => invoke("dismiss_telemetry_notice");

// Paths whose "document_opened" went out; a path leaves when its document closes.
const reported = new Set<string>();

/** Sends "document_opened" once for each path while it stays open. */
export function reportOpened(doc: DocumentInfo, viewer: string | null): void {
  if (reported.has(doc.path)) return;
  reported.add(doc.path);
  trackUsage({ event: "document_opened", viewer, ext: doc.ext, size: doc.size });
}

/** Forgets the paths that are no longer open, so opening one again reports it again. */
export function keepReported(open: readonly string[]): void {
  const still = new Set(open);
  for (const path of reported) if (!still.has(path)) reported.delete(path);
}
