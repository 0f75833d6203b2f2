import { trackUsage } from "../../reports/telemetry";

export { openReport } from "../../reports/openReport";
export type { ReportProblem } from "../../reports/support";

interface ViewerFailedEvent {
  event: "viewer_failed";
  viewer: string | null;
  ext: string;
  error: string;
  path: string;
}

/** Sends a usage event; fire and forget, a refusal is only logged. */
export function trackViewerFailed(event: ViewerFailedEvent): void {
  trackUsage({ ...event });
}
