// The page's only door to the shell.
export {
  inShell,
  NOT_IN_SHELL,
  windowLabel,
  invoke,
  assetUrl,
  mediaUrl,
  type ShellEvent,
  type ShellGlobal,
  type InvokeArgs,
  type InvokeOptions,
} from "./shell";
export {
  listen,
  once,
  emitTo,
  onDragDrop,
  type Unlisten,
  type DragDrop,
  type DragDropKind,
} from "./events";
export {
  currentWindow,
  createWindow,
  dialog,
  opener,
  clipboard,
  app,
  process,
  updater,
  type Theme,
  type ShellWindowHandle,
  type WindowOptions,
  type MessageOptions,
  type MessageButtons,
  type UpdateInfo,
  type UpdateEvent,
} from "./plugins";
