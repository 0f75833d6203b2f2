// Window errors sent to the shell.
import { inShell, invoke } from "../shell/bridge";

export type ErrorSource = "error" | "unhandledrejection" | "render";

export interface StackFrame {
  platform: string;
  filename: string;
  function: string;
  lineno?: number;
  colno?: number;
  in_app: boolean;
  chunk_id?: string;
}

export interface WindowError {
  source: ErrorSource;
  name: string;
  message: string;
  frames: StackFrame[];
  component_stack: string | null;
}

/** Stack frames of an error's stack text; none until a stack parser is wired in. */
export function parseStackFrames(_stack: string | undefined): StackFrame[] {
  return [];
}

export function windowError(source: ErrorSource, value: unknown, componentStack?: string | null): WindowError {
  const isError = value instanceof Error;
  return {
    source,
    name: isError ? value.name : "Error",
    message: isError ? value.message : typeof value === "string" ? value : String(value),
    frames: isError ? parseStackFrames(value.stack) : [],
    component_stack: componentStack ?? null,
  };
}

/** Sends a window error; outside the shell it does nothing. The answer is ignored. */
export function reportWindowError(source: ErrorSource, value: unknown, componentStack?: string | null): void {
  if (!inShell) return;
  invoke("report_window_error", { error: windowError(source, value, componentStack) }).catch(() => {});
}
