export { DefaultAppsSheet, type DefaultAppsSheetProps } from "./DefaultAppsSheet";
