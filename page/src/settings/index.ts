// The page's settings: the only code that touches local storage or the shell's settings store.
export {
  readSetting,
  writeSetting,
  clearSettings,
  useSetting,
  settingsExistedAtStart,
  layoutStorage,
  type Check,
} from "./store";
export { inShell, isMac, isWindows, shortcutPrefix, splitTitleBar } from "./platform";
export {
  styleOptions,
  schemeOptions,
  accentOptions,
  defaultAppearance,
  isAppearance,
  sameAppearance,
  type Appearance,
  type StyleId,
  type SchemeId,
  type AccentId,
} from "./look";
export { applyAppearance, useAppearance, applyDevLook, resolveScheme, type ResolvedScheme } from "./appearance";
export * from "./keys";
