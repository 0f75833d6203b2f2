// A large JSON tree kept where it was parsed (a worker): the page gets the
// parts it shows, each branch beyond them a `JsonPart` whose children are
// asked for when it is unfolded or its more button is pressed.
import { childCount, JsonNumber } from "./json";

/** Children shown at once, and added by each press of the more button. */
export const TREE_PAGE = 200;
/** Branches above this depth are unfolded when first shown. */
export const OPEN_DEPTH = 2;

export type JsonKey = string | number;
export type JsonPath = JsonKey[];

/** A branch held elsewhere: its kind and size, and the children fetched so far. */
export class JsonPart {
  constructor(
    readonly path: JsonPath,
    readonly array: boolean,
    readonly count: number,
    readonly children: [JsonKey, unknown][] = [],
  ) {}
}

/** Fetches children [from, to) of the branch at path, which sits at depth. */
export type JsonChildren = (path: JsonPath, from: number, to: number, depth: number) => Promise<[JsonKey, unknown][]>;

/** A value on its way from the worker: primitives as they are, every object tagged. */
export type PartWire =
  | string
  | number
  | boolean
  | null
  | { n: string }
  | { path: JsonPath; array: boolean; count: number; children?: [JsonKey, PartWire][] };

/**
 * What the page asks the JSON worker: parse a text, or the children [from, to)
 * of a branch at depth. The text goes bare: posted inside an object, a long
 * one held the page for up to a second in the engine's copy.
 */
export type JsonRequest = string | { id: number; path: JsonPath; from: number; to: number; depth: number };
/** The parse's answer carries the text's line count, so the text is posted once. */
export type JsonReply =
  | { ok: true; root: PartWire; lines: number }
  | { ok: false; message: string; lines: number }
  | { id: number; children: [JsonKey, PartWire][] };

function isBranch(value: unknown): value is object {
  return value !== null && typeof value === "object" && !(value instanceof JsonNumber);
}

/** The value at path in the whole tree; undefined where the path leads nowhere. */
export function valueAt(root: unknown, path: JsonPath): unknown {
  let value = root;
  for (const key of path) {
    if (!isBranch(value) || !Object.hasOwn(value, key)) return undefined;
    value = (value as Record<JsonKey, unknown>)[key];
  }
  return value;
}

/**
 * Children [from, to) of a branch at path, sitting at depth: each child branch
 * that opens when shown brings its first page of children, the rest only
 * their sizes.
 */
export function childrenWire(
  branch: object,
  path: JsonPath,
  from: number,
  to: number,
  depth: number,
): [JsonKey, PartWire][] {
  const pairs: [JsonKey, unknown][] = Array.isArray(branch)
    ? branch.slice(from, to).map((item, i) => [from + i, item])
    : Object.keys(branch)
        .slice(from, to)
        .map((key) => [key, (branch as Record<string, unknown>)[key]]);
  return pairs.map(([key, child]) => [key, toWire(child, [...path, key], depth + 1)]);
}

/** A value at path and depth as it crosses to the page. */
export function toWire(value: unknown, path: JsonPath, depth: number): PartWire {
  if (value instanceof JsonNumber) return { n: value.source };
  if (!isBranch(value)) return value as PartWire;
  const count = childCount(value);
  const wire: PartWire = { path, array: Array.isArray(value), count };
  if (depth < OPEN_DEPTH) wire.children = childrenWire(value, path, 0, Math.min(count, TREE_PAGE), depth);
  return wire;
}

/** A value from the worker with its numbers and branches in their own classes. */
export function fromPartWire(wire: PartWire): unknown {
  if (wire === null || typeof wire !== "object") return wire;
  if ("n" in wire) return new JsonNumber(wire.n);
  return new JsonPart(wire.path, wire.array, wire.count, wire.children ? pairsFromWire(wire.children) : []);
}

export function pairsFromWire(pairs: [JsonKey, PartWire][]): [JsonKey, unknown][] {
  return pairs.map(([key, child]) => [key, fromPartWire(child)]);
}
