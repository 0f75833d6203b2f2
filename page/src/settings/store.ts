// The page's settings: one JSON item per setting under "preview.".
import { useEffect, useState } from "react";
import { backing } from "./backing";

const PREFIX = "preview.";

export type Check<T> = (value: unknown) => value is T;

/** The stored value when it parses and passes check, else fallback. Never writes. */
export function readSetting<T, F = T>(name: string, fallback: F, check: Check<T>): T | F {
  try {
    const text = backing.get(PREFIX + name);
    if (text === null) return fallback;
    const value: unknown = JSON.parse(text);
    return check(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

export function writeSetting(name: string, value: unknown): void {
  try {
    backing.set(PREFIX + name, JSON.stringify(value));
  } catch {
    // Storage full or disabled: the setting lives until the page goes.
  }
}

/** Removes every setting whose name begins with prefix. */
export function clearSettings(prefix: string): void {
  let keys: string[];
  try {
    keys = backing.keys().filter((key) => key.startsWith(PREFIX + prefix));
  } catch {
    return;
  }
  for (const key of keys) {
    try {
      backing.remove(key);
    } catch {
      // Nothing to do about it.
    }
  }
}

/** Whether any setting was stored before this page load: a returning user. */
export const settingsExistedAtStart: boolean = (() => {
  try {
    return backing.keys().some((key) => key.startsWith(PREFIX));
  } catch {
    return false;
  }
})();

/** State kept in a setting; the current value is stored after every render that changes it. */
export function useSetting<T, F = T>(
  name: string,
  fallback: F,
  check: Check<T>,
): [T | F, (value: T | F | ((old: T | F) => T | F)) => void] {
  const [value, setValue] = useState<T | F>(() => readSetting(name, fallback, check));
  useEffect(() => {
    writeSetting(name, value);
  }, [name, value]);
  return [value, setValue];
}

/** Storage for the panel library, which keeps its sizes under its own keys. */
export const layoutStorage = {
  getItem(key: string): string | null {
    try {
      return backing.get(key);
    } catch {
      return null;
    }
  },
  setItem(key: string, value: string): void {
    try {
      backing.set(key, value);
    } catch {
      // As for any setting.
    }
  },
};
