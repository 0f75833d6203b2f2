// Downloading and installing the offered update, then restarting into it.
import { useCallback, useRef, useState } from "react";
import { process, updater, type UpdateEvent } from "../ground/bridge";

export interface InstallState {
  installing: boolean;
  /** The download has finished; the shell is installing. */
  finished: boolean;
  received: number;
  total: number | undefined;
  error: string | null;
  /** The install has succeeded; only the restart is left. */
  installed: boolean;
}

export const idleInstall: InstallState = {
  installing: false,
  finished: false,
  received: 0,
  total: undefined,
  error: null,
  installed: false,
};

export function withEvent(s: InstallState, e: UpdateEvent): InstallState {
  switch (e.event) {
    case "Started":
      return { ...s, total: e.data?.contentLength };
    case "Progress":
      return { ...s, received: s.received + (e.data?.chunkLength ?? 0) };
    default:
      return { ...s, finished: true };
  }
}

/** The progress bar's value and max; neither while the size is unknown. */
export function progressOf(s: InstallState): { value?: number; max?: number } {
  if (s.finished) return { value: 1, max: 1 };
  if (s.total !== undefined) return { value: Math.min(s.received, s.total), max: s.total };
  return {};
}

const text = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useUpdateInstall(): { state: InstallState; start: (rid: number) => void } {
  const [state, setState] = useState(idleInstall);
  const running = useRef(false);
  const installed = useRef(false);

  // Installs and restarts; once installed, only restarts.
  const start = useCallback((rid: number) => {
    if (running.current) return;
    running.current = true;
    let open = true;
    void (async () => {
      try {
        if (installed.current) {
          setState((s) => ({ ...s, installing: true, finished: true, error: null }));
        } else {
          setState({ ...idleInstall, installing: true });
          await updater.downloadAndInstall(rid, (e) => {
            if (open) setState((s) => withEvent(s, e));
          });
          open = false;
          installed.current = true;
          setState((s) => ({ ...s, installed: true }));
        }
        await process.restart();
      } catch (e) {
        setState((s) => ({ ...s, installing: false, error: text(e) }));
      } finally {
        open = false;
        running.current = false;
      }
    })();
  }, []);

  return { state, start };
}
