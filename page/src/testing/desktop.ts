// A stand-in for the desktop's colour scheme as the page sees it through
// matchMedia("(prefers-color-scheme: dark)"), with change events a test can fire.
const DARK_QUERY = "(prefers-color-scheme: dark)";

type ChangeListener = (e: MediaQueryListEvent) => void;

const listeners = new Set<ChangeListener>();
let dark = false;

export const desktop = {
  get dark() {
    return dark;
  },
  /** Switches the desktop and fires change on every listener of the dark query. */
  setDark(value: boolean) {
    if (value === dark) return;
    dark = value;
    for (const fn of [...listeners]) fn({ matches: dark, media: DARK_QUERY } as MediaQueryListEvent);
  },
  get listeners() {
    return listeners.size;
  },
  reset() {
    dark = false;
    listeners.clear();
  },
};

export function installDesktop(win: Window): void {
  win.matchMedia = (media: string) => {
    const isDark = media.replace(/\s+/g, "") === DARK_QUERY.replace(/\s+/g, "");
    const add = (fn: ChangeListener) => isDark && listeners.add(fn);
    const remove = (fn: ChangeListener) => listeners.delete(fn);
    return {
      media,
      get matches() {
        return isDark && dark;
      },
      onchange: null,
      addEventListener: (type: string, fn: ChangeListener) => type === "change" && add(fn),
      removeEventListener: (type: string, fn: ChangeListener) => type === "change" && remove(fn),
      addListener: add,
      removeListener: remove,
      dispatchEvent: () => false,
    } as unknown as MediaQueryList;
  };
}
