// Window errors sent to the shell.
import { createDefaultStackParser } from "@posthog/core/error-tracking";
import { inShell, invoke } from "../ground/bridge";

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
  /** The document a pane failed to show, so the shell can clean it out of the texts. */
  path?: string;
}

const stackParser = createDefaultStackParser();

// The page's own scripts: the shell's scheme, its web-scheme forms and, in
// development, the local dev server on any port.
const pageOrigins = ["kelvara://localhost/", "http://localhost/", "https://localhost/"];
const devServer = /^http:\/\/localhost:\d+\//;

export function ownPageOrigin(filename: string, dev: boolean = import.meta.env.DEV): boolean {
  return pageOrigins.some((o) => filename.startsWith(o)) || (dev && devServer.test(filename));
}

const inApp = (filename: string | undefined) =>
  filename !== undefined && ownPageOrigin(filename) && !filename.includes("node_modules");

type ChunkIds = Record<string, string> | undefined;

/** File name → chunk id, from the stacks the build's file preambles leave in `_posthogChunkIds`. */
export function chunkIdsByFile(ids: ChunkIds = (globalThis as { _posthogChunkIds?: ChunkIds })._posthogChunkIds) {
  const byFile = new Map<string, string>();
  if (ids === undefined || ids === null) return byFile;
  for (const [stack, chunkId] of Object.entries(ids)) {
    const frames = stackParser(stack);
    for (let i = frames.length - 1; i >= 0; i--) {
      const file = frames[i].filename;
      if (file) {
        byFile.set(file, chunkId);
        break;
      }
    }
  }
  return byFile;
}

/** The frames of an error's stack text, outermost first, with `in_app` and `chunk_id` set. */
export function parseStackFrames(stack: string | undefined): StackFrame[] {
  if (!stack) return [];
  const chunks = chunkIdsByFile();
  return stackParser(stack).map((f) => {
    const frame: StackFrame = {
      platform: f.platform,
      filename: f.filename ?? "",
      function: f.function ?? "?",
      in_app: inApp(f.filename),
    };
    if (f.lineno !== undefined) frame.lineno = f.lineno;
    if (f.colno !== undefined) frame.colno = f.colno;
    const chunk = f.filename !== undefined ? chunks.get(f.filename) : undefined;
    if (chunk !== undefined) frame.chunk_id = chunk;
    return frame;
  });
}

export function windowError(
  source: ErrorSource,
  value: unknown,
  componentStack?: string | null,
  path?: string,
): WindowError {
  const isError = value instanceof Error;
  const error: WindowError = {
    source,
    name: isError ? value.name : "Error",
    message: isError ? value.message : typeof value === "string" ? value : String(value),
    frames: isError ? parseStackFrames(value.stack) : [],
    component_stack: componentStack ?? null,
  };
  if (path !== undefined) error.path = path;
  return error;
}

/** Sends a window error; outside the shell it does nothing. The answer is ignored. */
export function reportWindowError(
  source: ErrorSource,
  value: unknown,
  componentStack?: string | null,
  path?: string,
): void {
  if (!inShell) return;
  invoke("report_window_error", { error: windowError(source, value, componentStack, path) }).catch(() => {});
}
