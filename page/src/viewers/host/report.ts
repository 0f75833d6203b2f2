import { invoke } from "../../shell/bridge";

/** What "Report this problem" attaches to the issue report. */
export interface ReportProblem {
  viewer: string;
  ext: string;
  error: string;
  path: string;
}

export interface ViewerFailedEvent {
  event: "viewer_failed";
  viewer: string | null;
  ext: string;
  error: string;
  path: string;
}

/** Sends a usage event; fire and forget, a refusal is only logged. */
export function trackViewerFailed(event: ViewerFailedEvent): void {
  invoke("track", { event }).catch((reason) => console.warn("track:", String(reason)));
}

/** Asks the report host to open the issue report with the problem. */
export function openReport(problem: ReportProblem): void {
  window.dispatchEvent(new CustomEvent("preview:report", { detail: problem }));
}
