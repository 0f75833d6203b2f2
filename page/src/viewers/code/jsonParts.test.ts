import { describe, expect, it } from "vitest";
import { parseJson, parseJsonText } from "./json";
import {
  childrenWire,
  fromPartWire,
  type JsonChildren,
  JsonPart,
  OPEN_DEPTH,
  pairsFromWire,
  type PartWire,
  toWire,
  TREE_PAGE,
  valueAt,
} from "./jsonParts";

// The worker's side over a thread's copy, as the page sees it.
function held(text: string): { root: unknown; fetch: JsonChildren; asked: number[][] } {
  const parsed = parseJsonText(text);
  if (!parsed.ok) throw new Error(parsed.message);
  const asked: number[][] = [];
  const fetch: JsonChildren = async (path, from, to, depth) => {
    asked.push([from, to, depth]);
    const wire = childrenWire(valueAt(parsed.value, path) as object, path, from, to, depth);
    return pairsFromWire(structuredClone(wire));
  };
  return { root: fromPartWire(structuredClone(toWire(parsed.value, [], 0))), fetch, asked };
}

// Every part unfolded in full, page by page as the tree asks.
async function whole(value: unknown, fetch: JsonChildren, depth = 0): Promise<unknown> {
  if (!(value instanceof JsonPart)) return value;
  while (value.children.length < value.count) {
    const from = value.children.length;
    value.children.push(...(await fetch(value.path, from, Math.min(value.count, from + TREE_PAGE), depth)));
  }
  const pairs = await Promise.all(value.children.map(async ([k, v]) => [k, await whole(v, fetch, depth + 1)] as const));
  return value.array ? pairs.map(([, v]) => v) : Object.fromEntries(pairs);
}

describe("a tree held by a worker", () => {
  const wide = JSON.stringify({ rows: Array.from({ length: 450 }, (_, i) => ({ i, deep: [[i]] })) });
  it.each([
    ["a long integer keeps its digits", '{"big": 12345678901234567890, "list": [1, 98765432109876543210], "n": 1.5}'],
    ["an object shaped like a kept number", '{"o": {"n": "1"}, "p": {"path": [], "count": 2}}'],
    ["keys that read as numbers and odd names", '{"2": "b", "1": "a", "__proto__": {"x": 1}, "": [null, true]}'],
    ["a wide array past several pages", wide],
    ["deep nesting", "[".repeat(40) + "1" + "]".repeat(40)],
    ["empty branches", '{"a": {}, "b": [], "c": [[], {}]}'],
    ["a bare value", '"text"'],
  ])("unfolds to the page's own parse: %s", async (_name, text) => {
    const { root, fetch } = held(text);
    const own = parseJson(text);
    expect(own.ok).toBe(true);
    expect(await whole(root, fetch)).toStrictEqual(own.ok && own.value);
  });

  it("sends the branches open at first with one page each, the rest as their sizes", () => {
    const value = Array.from({ length: 300 }, () => Array.from({ length: 300 }, (_, j) => [j]));
    const root = toWire(value, [], 0) as Extract<PartWire, { path: unknown }>;
    expect(root.count).toBe(300);
    expect(root.children).toHaveLength(TREE_PAGE);
    const [, child] = root.children![1] as [number, Extract<PartWire, { path: unknown }>];
    expect(child).toMatchObject({ path: [1], array: true, count: 300 });
    expect(child.children).toHaveLength(TREE_PAGE);
    expect(child.children![3]).toEqual([3, { path: [1, 3], array: true, count: 1 }]);
    expect(OPEN_DEPTH).toBe(2);
  });

  it.each<[string, (string | number)[]]>([
    ["a missing key", ["nope"]],
    ["an index past the end", ["list", 9]],
    ["a key on a leaf", ["n", "x"]],
    ["an inherited name", ["toString"]],
  ])("finds nothing at %s", (_name, path) => {
    expect(valueAt({ list: [1], n: 1 }, path)).toBeUndefined();
  });
});
