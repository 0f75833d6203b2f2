// One file-type group of the default-apps sheet: a checkbox for the whole
// group, and its types as chips behind an expander.
import { useLayoutEffect, useRef, useState } from "react";
import { ChevronDown } from "lucide-react";
import { Icon } from "../ground/kit";
import { collapsedChips, groupSummary, searchAbove, searchKey, type FileTypeGroup } from "./texts";

export interface FileTypeGroupRowProps {
  group: FileTypeGroup;
  pick: boolean;
  picked: ReadonlySet<string>;
  disabled: boolean;
  onToggle: (exts: string[], on: boolean) => void;
}

export function FileTypeGroupRow({ group, pick, picked, disabled, onToggle }: FileTypeGroupRowProps) {
  const [expanded, setExpanded] = useState(false);
  const [query, setQuery] = useState("");
  const [showAll, setShowAll] = useState(false);
  const box = useRef<HTMLInputElement>(null);

  const total = group.types.length;
  const nonOurs = group.types.filter((t) => !t.ours).map((t) => t.ext);
  const covered = group.types.filter((t) => t.ours || picked.has(t.ext)).length;
  const all = covered === total;
  const some = covered > 0 && !all;
  const single = total === 1;
  const summary = pick ? groupSummary(covered, total) : `${total} types`;

  // Before the paint, so a partly picked group never shows an empty box.
  useLayoutEffect(() => {
    if (box.current) box.current.indeterminate = some;
  });

  const searchable = total > searchAbove;
  const key = searchKey(query);
  const shown = !searchable
    ? group.types
    : key !== ""
      ? group.types.filter((t) => t.ext.includes(key))
      : showAll
        ? group.types
        : group.types.slice(0, collapsedChips);

  return (
    <div className="defaults-group">
      <div className="defaults-row">
        <label className="defaults-name">
          {pick && (
            <input
              ref={box}
              type="checkbox"
              checked={all}
              disabled={disabled || nonOurs.length === 0}
              onChange={() => onToggle(nonOurs, !nonOurs.every((e) => picked.has(e)))}
            />
          )}
          {group.name}
        </label>
        {single ? (
          <span className="defaults-ext">.{group.types[0].ext}</span>
        ) : (
          <button
            type="button"
            className="flat defaults-more"
            aria-expanded={expanded}
            aria-label={`${expanded ? "Hide" : "Show"} ${group.name} types`}
            onClick={() => setExpanded((e) => !e)}
          >
            {summary}
            <Icon
              name={ChevronDown}
              className={expanded ? "defaults-chevron defaults-chevron-open" : "defaults-chevron"}
            />
          </button>
        )}
      </div>
      {expanded && !single && (
        <div className="defaults-types">
          {searchable && (
            <input
              type="search"
              className="defaults-search"
              aria-label={`Search ${group.name} types`}
              placeholder={`Search ${total} types`}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
          )}
          <div className="defaults-chips">
            {shown.map((t) => {
              const on = t.ours || picked.has(t.ext);
              return pick ? (
                <button
                  key={t.ext}
                  type="button"
                  className="defaults-chip"
                  aria-pressed={on}
                  disabled={disabled || t.ours}
                  onClick={() => onToggle([t.ext], !picked.has(t.ext))}
                >
                  .{t.ext}
                </button>
              ) : (
                <span key={t.ext} className="defaults-chip" aria-current={t.ours || undefined}>
                  .{t.ext}
                </span>
              );
            })}
          </div>
          {searchable && key !== "" && shown.length === 0 && <p className="defaults-hint">No type matches .{key}</p>}
          {searchable && key === "" && (
            <button type="button" className="flat defaults-link" onClick={() => setShowAll((s) => !s)}>
              {showAll ? "Show fewer" : `Show all ${total}`}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
