// Which frame a window mounts.
type FrameKind = "app" | "pop-out";

export function chooseFrame(inShell: boolean, label: string): FrameKind {
  return inShell && label.startsWith("pop-") ? "pop-out" : "app";
}
