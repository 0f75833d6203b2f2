// Settings kept by earlier versions in the web view's localStorage move into
// the shell's store: what the store lacks is copied, and the old items go
// once the store has saved them. Only the page's own keys and the panel
// library's move; other clients keep theirs.
import type { ShellSettings } from "../ground/bridge";

const OWN = ["preview.", "react-resizable-panels:"];

export function takeOverWebStorage(shell: ShellSettings): void {
  const old: [string, string][] = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      const text = key === null ? null : localStorage.getItem(key);
      if (key !== null && text !== null && OWN.some((prefix) => key.startsWith(prefix))) old.push([key, text]);
    }
  } catch {
    return;
  }
  if (old.length === 0) return;
  const saves = old.filter(([key]) => shell.get(key) === null).map(([key, text]) => shell.set(key, text));
  Promise.all(saves).then(
    () => {
      for (const [key] of old) {
        try {
          localStorage.removeItem(key);
        } catch {
          // Left for the next start, which copies only what the store lacks.
        }
      }
    },
    () => {
      // Not saved: the old items stay for the next start.
    },
  );
}
