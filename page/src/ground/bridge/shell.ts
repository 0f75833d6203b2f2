// The one place that reads the shell's injected global.
import type { Answer, Args, CommandName, Commands } from "../../generated/commands";

export type { Answer, Args, CommandName } from "../../generated/commands";

export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export type InvokeArgs = object | Uint8Array | ArrayBuffer;

/** The shell's store of the page's settings: reads answer at once, a change settles once it is saved. */
export interface ShellSettings {
  get(key: string): string | null;
  keys(): string[];
  set(key: string, text: string): Promise<void>;
  remove(key: string): Promise<void>;
}

export interface ShellGlobal {
  invoke(cmd: string, args?: InvokeArgs, opts?: InvokeOptions): Promise<unknown>;
  listen(event: string, handler: (e: ShellEvent) => void): () => void;
  deliver(m: ShellEvent): number;
  deliverChannel(id: number, m: unknown): number;
  readonly label: string;
  assetUrl(path: string): string;
  mediaUrl(path: string): string;
  readonly settings?: ShellSettings;
}

declare global {
  interface Window {
    __KELVARA__?: ShellGlobal;
  }
}

const shell: ShellGlobal | undefined = typeof window === "undefined" ? undefined : window.__KELVARA__;

/** Whether the page runs inside the Kelvara shell (fixed at load). */
export const inShell: boolean = shell !== undefined;

/** The shell's settings store; null outside the shell. */
export const shellSettings: ShellSettings | null = shell?.settings ?? null;

/** The rejection text of every command outside the shell. */
export const NOT_IN_SHELL = "Not running inside the Kelvara shell.";

/** The label of this window; a plain browser counts as the main window. */
export function windowLabel(): string {
  return shell ? shell.label : "main";
}

/** A command of one of the shell's plugins: "plugin:<name>|<command>". */
export type PluginCommand = `plugin:${string}|${string}`;

// What follows the name: a byte body comes with its headers; arguments may be
// left out only by a command that takes none.
type CallRest<K extends CommandName> = Commands[K] extends { headers: infer H }
  ? [args: Args<K>, opts: InvokeOptions & { headers: H }]
  : Record<string, never> extends Args<K>
    ? [args?: Args<K>, opts?: InvokeOptions]
    : [args: Args<K>, opts?: InvokeOptions];

/** Calls a shell command; rejects with the shell's plain message text. */
export function invoke<K extends CommandName>(cmd: K, ...rest: CallRest<K>): Promise<Answer<K>>;
export function invoke<T = unknown>(cmd: PluginCommand, args?: InvokeArgs, opts?: InvokeOptions): Promise<T>;
export function invoke(cmd: string, args?: InvokeArgs, opts?: InvokeOptions): Promise<unknown> {
  if (!shell) return Promise.reject(NOT_IN_SHELL);
  try {
    return shell.invoke(cmd, args, opts);
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

/** Registers a handler on the shell's event delivery; a no-op outside it. */
export function listenRaw(event: string, handler: (e: ShellEvent) => void): () => void {
  return shell ? shell.listen(event, handler) : () => {};
}

/** A local file as the shell's file scheme serves it (fetch, img, iframe). */
export function assetUrl(path: string): string {
  return shell ? shell.assetUrl(path) : "asset://localhost/" + encodeURIComponent(path);
}

/** A JPEG decoded by the shell to fit a box of device pixels, answered with its own size in a header. */
export function fittedPictureUrl(path: string, box: { w: number; h: number }): string {
  return `${assetUrl(path)}?fit=${Math.round(box.w)}x${Math.round(box.h)}`;
}

/** A local file for audio and video only; empty outside the shell. */
export function mediaUrl(path: string): string {
  return shell ? shell.mediaUrl(path) : "";
}
