// Thin wrappers over the shell's plugin commands.
import { invoke } from "./shell";

export type Theme = "light" | "dark" | null;

export interface ShellWindowHandle {
  setTitle(title: string): Promise<void>;
  /** null follows the desktop's colour scheme. */
  setTheme(theme: Theme): Promise<void>;
  setFocus(): Promise<void>;
  setAlwaysOnTop(onTop: boolean): Promise<void>;
  close(): Promise<void>;
}

/** The window this page runs in. */
export function currentWindow(): ShellWindowHandle {
  return {
    setTitle: (value) => invoke("plugin:window|set_title", { value }),
    setTheme: (value) => invoke("plugin:window|set_theme", { value }),
    setFocus: () => invoke("plugin:window|set_focus"),
    setAlwaysOnTop: (value) => invoke("plugin:window|set_always_on_top", { value }),
    close: () => invoke("plugin:window|close"),
  };
}

export interface WindowOptions {
  /** Page-relative address, for example "index.html". */
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  x?: number;
  y?: number;
  focus?: boolean;
}

/** Opens a new window with its own web view; rejects with the shell's text. */
export function createWindow(label: string, opts: WindowOptions): Promise<void> {
  return invoke("plugin:webview|create_webview_window", { label, ...opts });
}

export type MessageButtons = "Ok" | "OkCancel" | "YesNo";

export interface MessageOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  buttons?: MessageButtons;
}

export const dialog = {
  /** The open dialog for several files; null when cancelled. */
  openFiles: () => invoke<string[] | null>("plugin:dialog|open", { multiple: true, directory: false }),
  /** A native message box; resolves to the button chosen, for example "Ok". */
  message: (message: string, opts: MessageOptions = {}) =>
    invoke<string>("plugin:dialog|message", { message, ...opts }),
};

export const opener = {
  openUrl: (url: string) => invoke<void>("plugin:opener|open_url", { url }),
  revealItemInDir: (path: string) => invoke<void>("plugin:opener|reveal_item_in_dir", { path }),
};

export const clipboard = {
  writeText: (text: string) => invoke<void>("plugin:clipboard-manager|write_text", { text }),
};

export const app = {
  version: () => invoke<string>("plugin:app|version"),
};

export const process = {
  restart: () => invoke<void>("plugin:process|restart"),
};

/** An update the shell's check found; `rid` names it to download_and_install. */
export interface UpdateInfo {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  /** The release notes as plain text. */
  body: string | null;
  rawJson: unknown;
}

/** A progress report of the download, as the shell sends it. */
export type UpdateEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

/** The check's rejection when this copy is not the kind that updates itself. */
export const UPDATE_ELSEWHERE = "Update Kelvara the way you installed it";

export const updater = {
  /** The available update, or null when this build is current. */
  check: () => invoke<UpdateInfo | null>("plugin:updater|check"),
  /** Downloads and installs the update found by check, reporting progress. */
  downloadAndInstall: (rid: number, onEvent: (e: UpdateEvent) => void) =>
    invoke<void>("plugin:updater|download_and_install", { onEvent, rid }),
};
