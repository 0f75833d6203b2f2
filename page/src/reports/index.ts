export { installErrorHooks } from "./errorHooks";
export { ErrorBoundary, type ErrorBoundaryProps } from "./ErrorBoundary";
export { CrashPage } from "./CrashPage";
export {
  reportWindowError,
  parseStackFrames,
  windowError,
  type ErrorSource,
  type StackFrame,
  type WindowError,
} from "./windowError";
export {
  trackUsage,
  startTelemetry,
  setTelemetry,
  dismissTelemetryNotice,
  reportOpened,
  keepReported,
  type TelemetryStatus,
} from "./telemetry";
export { TelemetryNotice } from "./TelemetryNotice";
export { PrivacySection } from "./PrivacySection";
export { openReport } from "./openReport";
export { ReportHost } from "./ReportHost";
