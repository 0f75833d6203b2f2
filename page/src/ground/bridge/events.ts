// Events from the shell, and events sent to one window.
import { invoke, listenRaw, type ShellEvent } from "./shell";

export type Unlisten = () => void;

export function listen<T = unknown>(event: string, handler: (e: ShellEvent<T>) => void): Promise<Unlisten> {
  return Promise.resolve(listenRaw(event, handler as (e: ShellEvent) => void));
}

/** Like listen, but stops after the first delivery. */
export function once<T = unknown>(event: string, handler: (e: ShellEvent<T>) => void): Promise<Unlisten> {
  let done = false;
  const stop = listenRaw(event, (e) => {
    if (done) return;
    done = true;
    stop();
    handler(e as ShellEvent<T>);
  });
  return Promise.resolve(() => {
    done = true;
    stop();
  });
}

/** Sends an event to the window with that label; resolves to the listeners reached. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<number> {
  return invoke<number>("plugin:event|emit_to", { target, event, payload: payload ?? null });
}

export type DragDropKind = "enter" | "over" | "drop" | "leave";

export interface DragDrop {
  kind: DragDropKind;
  paths: string[];
}

interface DragDropPayload {
  kind: DragDropKind;
  paths?: string[];
}

/** Files dragged over or dropped on this window. */
export function onDragDrop(handler: (e: DragDrop) => void): Promise<Unlisten> {
  return listen<DragDropPayload>("drag-drop", ({ payload }) => {
    handler({ kind: payload.kind, paths: payload.paths ?? [] });
  });
}
