// Any part of the page asks for the issue report through this window event.
import type { ReportProblem } from "./support";

export const REPORT_EVENT = "preview:report";

export function openReport(problem?: ReportProblem): void {
  window.dispatchEvent(new CustomEvent(REPORT_EVENT, { detail: problem }));
}
