import { List } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { IconButton } from "../../ground/kit";
import { moveInMenu } from "./focus";
import { Popover } from "./Popover";
import "./contents.css";

export interface OutlineItem<T = unknown> {
  title: string;
  /** 0 for the top level. */
  depth: number;
  /** Zero-based page index, when the document has pages. */
  page?: number;
  /** Whatever the viewer needs to go there. */
  target?: T;
}

export interface Outline<T = unknown> {
  items: OutlineItem<T>[];
  /** Index of the item holding the reader's place. */
  current?: number;
  go: (item: OutlineItem<T>) => void;
}

/** Left padding of an outline row; depths beyond 5 indent like 5. */
export function outlineIndent(depth: number): string {
  return `${0.5 + Math.min(depth, 5) * 0.85}rem`;
}

/** The "Contents" button and its list of headings. */
export function ContentsMenu<T>({ outline }: { outline?: Outline<T> | null }) {
  const [toggled, setToggled] = useState(false);
  const hasItems = !!outline && outline.items.length > 0;
  const open = toggled && hasItems;
  const list = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const row = list.current?.querySelector<HTMLElement>('[aria-current="location"]');
    row?.scrollIntoView?.({ block: "nearest" });
  }, [open]);

  return (
    <div className="popover-anchor">
      <IconButton
        label="Contents"
        icon={List}
        aria-expanded={open}
        disabled={!hasItems}
        onClick={() => setToggled((on) => !on)}
      />
      <Popover open={open} onClose={() => setToggled(false)} label="Contents" className="contents-menu">
        <div className="section-label">Contents</div>
        <div ref={list} className="contents-list" onKeyDown={moveInMenu}>
          {outline?.items.map((item, index) => {
            const current = index === outline.current;
            return (
              <button
                key={index}
                type="button"
                className={current ? "row current" : "row"}
                aria-current={current ? "location" : undefined}
                style={{ paddingLeft: outlineIndent(item.depth) }}
                onClick={() => {
                  setToggled(false);
                  outline.go(item);
                }}
              >
                <span className={item.depth > 0 ? "row-title contents-sub" : "row-title"}>
                  {item.title || "Untitled"}
                </span>
                {item.page !== undefined && <span className="contents-page">{item.page + 1}</span>}
              </button>
            );
          })}
        </div>
      </Popover>
    </div>
  );
}
