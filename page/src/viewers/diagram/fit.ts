/** Room the stage's padding takes on each axis. */
const PADDING = 48;

/** The picture's scale: fitted into the view (only ever shrunk, never below 0.02), times the zoom. */
export function diagramScale(
  view: { width: number; height: number } | null,
  size: { width: number; height: number },
  zoom: number,
): number {
  const fit =
    view && view.width > 0
      ? Math.min(1, (view.width - PADDING) / size.width, (view.height - PADDING) / size.height)
      : 1;
  return Math.max(0.02, fit) * zoom;
}
