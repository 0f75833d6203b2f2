export { CommandMenu, type CommandMenuProps } from "./CommandMenu";
export { frameCommands, type FrameActions, type FrameFacts } from "./frameCommands";
export { rankCommands, scoreCommand, queryWords } from "./rank";
export type { MenuCommand } from "./types";
