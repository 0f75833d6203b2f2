// Where the settings live: inside the shell, the shell's settings file that
// every running copy shares; elsewhere, the page's localStorage.
import { shellSettings, type ShellSettings } from "../ground/bridge";
import { takeOverWebStorage } from "./takeOver";

interface Backing {
  get(key: string): string | null;
  set(key: string, text: string): void;
  remove(key: string): void;
  keys(): string[];
}

const webStorage: Backing = {
  get: (key) => localStorage.getItem(key),
  set: (key, text) => localStorage.setItem(key, text),
  remove: (key) => localStorage.removeItem(key),
  // Collected before anything is removed: removing inside the index walk skips keys.
  keys: () => {
    const keys: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key !== null) keys.push(key);
    }
    return keys;
  },
};

const unsaved = () => {
  // A failed save is ignored: this page keeps the value until it goes.
};

function shellStore(shell: ShellSettings): Backing {
  takeOverWebStorage(shell);
  return {
    get: (key) => shell.get(key),
    set: (key, text) => void shell.set(key, text).catch(unsaved),
    remove: (key) => void shell.remove(key).catch(unsaved),
    keys: () => shell.keys(),
  };
}

export const backing: Backing = shellSettings ? shellStore(shellSettings) : webStorage;
