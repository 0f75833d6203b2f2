// The shell's development start options, applied once at mount.
interface DevStart {
  files: string[];
  look: string | null;
  background: boolean;
  crash: string[];
  review: string | null;
}

interface DevStartHost {
  /** Stores the look; true when the stored appearance changed. */
  applyLook(look: string): boolean;
  reload(): void;
  background(): void;
  open(paths: string[]): void;
  crash(kind: "window" | "rejection" | "render"): void;
}

const crashes = ["window", "rejection", "render"] as const;

export function applyDevStart(value: unknown, host: DevStartHost): void {
  if (value === null || typeof value !== "object") return;
  const answer = value as Partial<DevStart>;
  if (typeof answer.look === "string" && host.applyLook(answer.look)) {
    host.reload();
    return;
  }
  if (answer.background === true) host.background();
  const files = Array.isArray(answer.files) ? answer.files.filter((f) => typeof f === "string") : [];
  if (files.length > 0) host.open(files);
  const crash = Array.isArray(answer.crash) ? answer.crash : [];
  for (const kind of crashes) if (crash.includes(kind)) host.crash(kind);
}

/** Animation frames driven by 16 ms timers, for a window that is not drawn. */
export function timerAnimationFrames(win: Window = window): void {
  win.requestAnimationFrame = (callback) => win.setTimeout(() => callback(win.performance.now()), 16);
  win.cancelAnimationFrame = (handle) => win.clearTimeout(handle);
}

const DEV_CRASH_DELAY_MS = 2000;

/** The test failures a crash list asks for, except "render", which the frame mounts. */
export function provoke(kind: "window" | "rejection"): void {
  setTimeout(() => {
    if (kind === "window") throw new Error("Dev window error from KELVARA_DEV_CRASH");
    void Promise.reject(new Error("Dev rejection from KELVARA_DEV_CRASH"));
  }, DEV_CRASH_DELAY_MS);
}

export function ThrowWhileRendering(): never {
  throw new Error("Dev render error from KELVARA_DEV_CRASH");
}
