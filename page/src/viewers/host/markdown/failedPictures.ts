/**
 * Marks the pictures under root that fail to load ("failed-picture"). WebKit
 * lays a picture that fails out again only when its box is rebuilt; until
 * then it keeps the size it had while loading, and one that failed before its
 * first layout is a square as wide as the column. The mark's display rebuilds
 * it, sized to its alt text. The error event comes after the frame that shows
 * the failure, so look() has the next frame look for failed pictures first:
 * call it after content goes in. stop() ends the watch.
 */
export function watchFailedPictures(root: HTMLElement): { look: () => void; stop: () => void } {
  const failed = (event: Event) => {
    if (event.target instanceof HTMLImageElement) event.target.classList.add("failed-picture");
  };
  let frame = 0;
  const look = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => {
      for (const img of root.querySelectorAll<HTMLImageElement>("img[src]:not(.failed-picture)"))
        if (img.complete && img.naturalWidth === 0) img.classList.add("failed-picture");
    });
  };
  root.addEventListener("error", failed, true);
  look();
  return {
    look,
    stop: () => {
      root.removeEventListener("error", failed, true);
      cancelAnimationFrame(frame);
    },
  };
}
