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
