// Facts about the platform the page runs on, fixed when the module loads.
export { inShell } from "../ground/bridge";

const agent = typeof navigator === "undefined" ? "" : navigator.userAgent;

export const isMac = agent.includes("Mac");
export const isWindows = agent.includes("Windows");

/** The modifier shown before shortcut keys in labels and tooltips. */
export const shortcutPrefix = isMac ? "⌘" : "Ctrl+";

declare global {
  interface Window {
    __KELVARA_SPLIT_TITLE_BAR__?: unknown;
  }
}

/** Whether the shell draws the window buttons over a split title bar. */
export function splitTitleBar(): boolean {
  return typeof window !== "undefined" && window.__KELVARA_SPLIT_TITLE_BAR__ === true;
}
