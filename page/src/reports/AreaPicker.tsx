// Full-window layer over a picture of the window: drag a rectangle, get that part as a PNG.
import { useEffect, useRef, useState, type PointerEvent } from "react";

interface AreaPickerProps {
  /** The window's picture as a data URL, at scale times CSS pixels. */
  image: string;
  scale: number;
  onPick: (png: string) => void;
  onCancel: () => void;
}

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const MIN_SIDE = 8;

function spanRect(x0: number, y0: number, x1: number, y1: number): Rect {
  return { left: Math.min(x0, x1), top: Math.min(y0, y1), width: Math.abs(x1 - x0), height: Math.abs(y1 - y0) };
}

/** Cuts rect (CSS pixels) out of the picture; null when it is too small to mean anything. */
export function cutArea(picture: CanvasImageSource, rect: Rect, scale: number): string | null {
  if (rect.width < MIN_SIDE || rect.height < MIN_SIDE) return null;
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(rect.width * scale);
  canvas.height = Math.round(rect.height * scale);
  const g = canvas.getContext("2d");
  if (!g) return null;
  g.drawImage(
    picture,
    rect.left * scale,
    rect.top * scale,
    rect.width * scale,
    rect.height * scale,
    0,
    0,
    canvas.width,
    canvas.height,
  );
  return canvas.toDataURL("image/png");
}

export function AreaPicker({ image, scale, onPick, onCancel }: AreaPickerProps) {
  const [rect, setRect] = useState<Rect | null>(null);
  const start = useRef<{ x: number; y: number } | null>(null);
  const picture = useRef<HTMLImageElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useEffect(() => {
    // Caught before every other listener, so the sheet below does not close too.
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      cancel.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const down = (e: PointerEvent<HTMLDivElement>) => {
    e.currentTarget.setPointerCapture(e.pointerId);
    start.current = { x: e.clientX, y: e.clientY };
    setRect({ left: e.clientX, top: e.clientY, width: 0, height: 0 });
  };
  const move = (e: PointerEvent<HTMLDivElement>) => {
    const s = start.current;
    if (s) setRect(spanRect(s.x, s.y, e.clientX, e.clientY));
  };
  const up = (e: PointerEvent<HTMLDivElement>) => {
    const s = start.current;
    if (!s) return;
    start.current = null;
    const done = spanRect(s.x, s.y, e.clientX, e.clientY);
    setRect(null);
    const png = picture.current ? cutArea(picture.current, done, scale) : null;
    if (png !== null) onPick(png);
  };

  const drawing = rect !== null && start.current !== null;
  return (
    <div
      className="area-picker"
      role="dialog"
      aria-label="Pick an area for the screenshot"
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={up}
    >
      <img ref={picture} src={image} alt="" draggable={false} />
      {rect === null || rect.width === 0 ? <div className="area-picker-shade" /> : null}
      {rect !== null && rect.width > 0 && (
        <div
          className="area-picker-box"
          style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
        />
      )}
      {!drawing && (
        <p className="area-picker-hint">Drag over the part of the window to send. Press Escape to cancel.</p>
      )}
    </div>
  );
}
