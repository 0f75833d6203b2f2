// A short wait for the interface font, so the first frame rarely swaps fonts.
const FONT_WAIT_MS = 500;

type FontLoader = Pick<FontFaceSet, "load">;

/** Settles when both weights are loaded, the load fails, or the time is up. */
export function waitForFont(fonts: FontLoader | undefined, limit = FONT_WAIT_MS): Promise<void> {
  if (!fonts) return Promise.resolve();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeUp = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limit);
  });
  let loads: Promise<void>;
  try {
    loads = Promise.all([fonts.load('400 1em "Inter Variable"'), fonts.load('600 1em "Inter Variable"')]).then(
      () => {},
      () => {},
    );
  } catch {
    loads = Promise.resolve();
  }
  return Promise.race([loads, timeUp]).finally(() => clearTimeout(timer));
}
