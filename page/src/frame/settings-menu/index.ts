export { SettingsMenu, type SettingsMenuProps } from "./SettingsMenu";
export { AppearanceContext } from "./appearanceContext";
