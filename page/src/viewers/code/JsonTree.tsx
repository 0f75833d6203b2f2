import { ChevronRight } from "lucide-react";
import { createContext, useContext, useEffect, useReducer, useState } from "react";
import { Icon } from "../../ground/kit";
import { childCount, childrenOf, JsonNumber, moreLabel } from "./json";
import { type JsonChildren, type JsonKey, JsonPart, OPEN_DEPTH, TREE_PAGE } from "./jsonParts";

const Fetch = createContext<JsonChildren | undefined>(undefined);

/** A parsed JSON value as a collapsible tree; `fetch` brings the children of a branch held elsewhere. */
export function JsonTree({ value, fetch }: { value: unknown; fetch?: JsonChildren }) {
  return (
    <Fetch value={fetch}>
      <div className="code-json" role="tree">
        <Node value={value} depth={0} />
      </div>
    </Fetch>
  );
}

/**
 * The first `most` children of a branch: of a value at once, of a part those
 * fetched so far, the rest asked for.
 */
function useChildren(value: object | null, most: number, depth: number): [JsonKey, unknown][] {
  const fetch = useContext(Fetch);
  const [, fetched] = useReducer((n: number) => n + 1, 0);
  const part = value instanceof JsonPart ? value : null;
  const have = part?.children.length ?? 0;
  const want = part ? Math.min(most, part.count) : 0;
  useEffect(() => {
    if (!part || !fetch || have >= want) return;
    let live = true;
    void fetch(part.path, have, want, depth).then((pairs) => {
      // Kept on the part, so a branch folded and unfolded again asks no more.
      if (part.children.length === have) part.children.push(...pairs);
      if (live) fetched();
    });
    return () => {
      live = false;
    };
  }, [part, fetch, have, want, depth]);
  if (!value || most === 0) return [];
  return part ? part.children.slice(0, most) : childrenOf(value, most);
}

function Name({ name }: { name?: string | number }) {
  if (name === undefined) return null;
  return (
    <>
      {typeof name === "number" ? (
        <span className="code-json-index">{name}</span>
      ) : (
        <span className="code-json-key">{JSON.stringify(name)}</span>
      )}
      <span className="code-json-punct">: </span>
    </>
  );
}

/** What a fold button names: the key, the item's index, or the whole value. */
function nodeName(name?: string | number): string {
  if (name === undefined) return "root";
  return typeof name === "number" ? `item ${name}` : JSON.stringify(name);
}

function Leaf({ value }: { value: unknown }) {
  if (value === null) return <span className="code-json-null">null</span>;
  if (value instanceof JsonNumber) return <span className="code-json-number">{value.source}</span>;
  switch (typeof value) {
    case "string":
      return <span className="code-json-string">{JSON.stringify(value)}</span>;
    case "number":
      return <span className="code-json-number">{String(value)}</span>;
    default:
      return <span className="code-json-bool">{String(value)}</span>;
  }
}

function Node({ name, value, depth }: { name?: string | number; value: unknown; depth: number }) {
  const branch = value !== null && typeof value === "object" && !(value instanceof JsonNumber);
  const [open, setOpen] = useState(depth < OPEN_DEPTH);
  const [shown, setShown] = useState(TREE_PAGE);
  const children = useChildren(branch ? value : null, open ? shown : 0, depth);
  if (!branch) {
    return (
      <div className="code-json-row" role="treeitem">
        <span className="code-json-caret" />
        <Name name={name} />
        <Leaf value={value} />
      </div>
    );
  }
  const array = value instanceof JsonPart ? value.array : Array.isArray(value);
  // Only the shown children are taken: an array of a million items is not copied on each render.
  const count = value instanceof JsonPart ? value.count : childCount(value);
  const [opening, closing] = array ? ["[", "]"] : ["{", "}"];
  const noun = array ? "item" : "key";
  return (
    <div role="treeitem" aria-expanded={count > 0 ? open : undefined}>
      <div className="code-json-row code-json-branch" onClick={() => count > 0 && setOpen(!open)}>
        <button
          type="button"
          className="code-json-caret"
          aria-label={`${open ? "Fold" : "Unfold"} ${nodeName(name)}`}
          disabled={count === 0}
          onClick={(event) => {
            event.stopPropagation();
            setOpen(!open);
          }}
        >
          {count > 0 && <Icon name={ChevronRight} size={14} className={open ? "open" : undefined} />}
        </button>
        <Name name={name} />
        <span className="code-json-punct">
          {opening}
          {count === 0 ? closing : open ? "" : "…" + closing}
        </span>
        {count > 0 && <span className="code-json-count">{`${count} ${noun}${count === 1 ? "" : "s"}`}</span>}
      </div>
      {open && count > 0 && (
        <>
          <div className="code-json-children">
            {children.map(([key, child]) => (
              <Node key={key} name={key} value={child} depth={depth + 1} />
            ))}
            {shown < count && (
              <div className="code-json-row">
                <button type="button" className="code-json-more" onClick={() => setShown(shown + TREE_PAGE)}>
                  {moreLabel(shown, count, TREE_PAGE)}
                </button>
              </div>
            )}
          </div>
          <div className="code-json-row">
            <span className="code-json-caret" />
            <span className="code-json-punct">{closing}</span>
          </div>
        </>
      )}
    </div>
  );
}
