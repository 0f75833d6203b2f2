// The root's data-platform mark, which makes room for the macOS window buttons.
interface PlatformFacts {
  inShell: boolean;
  userAgent: string;
  splitTitleBar: boolean;
}

function wantsMacMark(f: PlatformFacts): boolean {
  return f.inShell && f.userAgent.includes("Mac") && !f.splitTitleBar;
}

export function markPlatform(f: PlatformFacts, root: Element = document.documentElement): void {
  if (wantsMacMark(f)) root.setAttribute("data-platform", "mac");
}
