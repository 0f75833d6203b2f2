// The picture of the window the area picker works on, taken with the sheet out of the way.
const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

export async function captureWindow(): Promise<{ image: string; scale: number }> {
  // Two frames, so the hidden sheet is gone from what is drawn.
  await nextFrame();
  await nextFrame();
  const { domToPng } = await import("modern-screenshot");
  const scale = window.devicePixelRatio || 1;
  const image = await domToPng(document.body, {
    scale,
    width: window.innerWidth,
    height: window.innerHeight,
    filter: (node) => !(node instanceof Element && node.classList.contains("side-sheet-backdrop")),
  });
  return { image, scale };
}
