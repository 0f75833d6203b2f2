export { StatusBar, type StatusBarProps } from "./StatusBar";
export { kindLabel } from "./kindLabel";
export { useStatsLines } from "./useStatsLines";
