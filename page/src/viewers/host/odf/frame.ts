// Drawing frames and shapes: what a frame holds, and where a transform puts it.
import { odpLength } from "./length";
import { firstChild, isElement } from "./xml";

export type FrameContent =
  | { kind: "text"; el: Element }
  | { kind: "table"; el: Element }
  | { kind: "object"; el: Element }
  | { kind: "image"; el: Element }
  | { kind: "none" };

/**
 * What a draw:frame shows: a text box, else a table, else an object, else a
 * picture. Tables and objects come before pictures because their frames
 * also carry a replacement picture.
 */
export function frameContent(frame: Element): FrameContent {
  const text = firstChild(frame, "draw", "text-box");
  if (text) return { kind: "text", el: text };
  const table = firstChild(frame, "table", "table");
  if (table) return { kind: "table", el: table };
  for (let c = frame.firstChild; c; c = c.nextSibling) {
    if (isElement(c, "draw", "object") || isElement(c, "draw", "plugin")) return { kind: "object", el: c as Element };
  }
  const image = firstChild(frame, "draw", "image");
  if (image) return { kind: "image", el: image };
  return { kind: "none" };
}

export interface TransformStep {
  name: string;
  args: string[];
}

/** The steps of a draw:transform, with or without space before "(" and between values. */
export function parseTransform(value: string | null | undefined): TransformStep[] {
  if (!value) return [];
  const steps: TransformStep[] = [];
  for (const m of value.matchAll(/(rotate|translate|skewX|skewY|scale|matrix)\s*\(([^)]*)\)/g)) {
    steps.push({
      name: m[1],
      args: m[2]
        .trim()
        .split(/[\s,]+/)
        .filter(Boolean),
    });
  }
  return steps;
}

export interface TransformPlacement {
  /** Counter-clockwise, in radians; 0 when none. */
  rotate: number;
  /** The translate point in points, when the transform has one. */
  origin?: { x: number; y: number };
}

/** The rotation and translate point of a transform; skews and scales are ignored. */
export function transformPlacement(value: string | null | undefined): TransformPlacement {
  let rotate = 0;
  let origin: { x: number; y: number } | undefined;
  for (const step of parseTransform(value)) {
    if (step.name === "rotate") {
      const a = parseFloat(step.args[0] ?? "");
      if (Number.isFinite(a)) rotate = a;
    } else if (step.name === "translate") {
      origin = { x: odpLength(step.args[0]), y: odpLength(step.args[1]) };
    }
  }
  return origin ? { rotate, origin } : { rotate };
}
