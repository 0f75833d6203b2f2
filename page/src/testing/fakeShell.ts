// A stand-in for the shell's global: records every call and plays back
// the answers a test gives it.
import type { InvokeArgs, InvokeOptions, ShellEvent, ShellGlobal } from "../ground/bridge/shell";

export interface RecordedCall {
  cmd: string;
  args: InvokeArgs | undefined;
  opts: InvokeOptions | undefined;
}

type Answer = (args: InvokeArgs | undefined) => unknown;

export interface FakeShell {
  readonly calls: RecordedCall[];
  /** Answers cmd with a value, or with what the function returns for the args. */
  answer(cmd: string, value: unknown): void;
  /** Rejects cmd with the shell's plain message text. */
  fail(cmd: string, message: string): void;
  /** Delivers an event as the shell would; returns the listeners reached. */
  emit(event: string, payload: unknown): number;
  /** The calls made with one command. */
  callsOf(cmd: string): RecordedCall[];
  reset(): void;
  uninstall(): void;
}

export function installFakeShell(label = "main"): FakeShell {
  const calls: RecordedCall[] = [];
  const answers = new Map<string, Answer>();
  const listeners = new Map<string, Set<(e: ShellEvent) => void>>();

  const global: ShellGlobal = {
    label,
    invoke(cmd, args, opts) {
      calls.push({ cmd, args, opts });
      const answer = answers.get(cmd);
      if (!answer) return Promise.reject(`Command ${cmd} not found`);
      return new Promise((resolve) => resolve(answer(args)));
    },
    listen(event, handler) {
      const wrapped = (e: ShellEvent) => handler(e);
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(wrapped);
      return () => listeners.get(event)?.delete(wrapped);
    },
    deliver(m) {
      const set = [...(listeners.get(m.event) ?? [])];
      for (const fn of set) fn({ event: m.event, payload: m.payload });
      return set.length;
    },
    deliverChannel: () => 0,
    assetUrl: (path) => "asset://localhost/" + encodeURIComponent(path),
    mediaUrl: (path) => "http://127.0.0.1:4000/fake/" + encodeURIComponent(path),
  };

  Object.defineProperty(window, "__KELVARA__", {
    value: global,
    configurable: true,
    writable: false,
  });

  return {
    calls,
    answer(cmd, value) {
      answers.set(cmd, typeof value === "function" ? (value as Answer) : () => value);
    },
    fail(cmd, message) {
      answers.set(cmd, () => {
        throw message;
      });
    },
    emit: (event, payload) => global.deliver({ event, payload }),
    callsOf: (cmd) => calls.filter((c) => c.cmd === cmd),
    reset() {
      calls.length = 0;
      answers.clear();
      listeners.clear();
    },
    uninstall() {
      delete (window as { __KELVARA__?: ShellGlobal }).__KELVARA__;
    },
  };
}
