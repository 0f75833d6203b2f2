// The keyboard-first palette: one search field over the frame's entries.
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { isMac } from "../../settings";
import { restoreFocus } from "../../viewers/host";
import { Icon } from "../../ground/kit";
import { rankCommands } from "./rank";
import type { MenuCommand } from "./types";

export interface CommandMenuProps {
  commands: readonly MenuCommand[];
  onClose: () => void;
}

const altPrefix = isMac ? "⌥" : "Alt+";

export function CommandMenu({ commands, onClose }: CommandMenuProps) {
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const result = useMemo(() => rankCommands(commands, query), [commands, query]);
  // The list can shrink while the menu is open: the highlighted entry is always the one Enter runs.
  const index = result.length === 0 ? -1 : Math.min(selected, result.length - 1);
  const baseId = useId();
  const listId = `${baseId}-list`;
  const optionId = (i: number) => `${baseId}-option-${i}`;
  const listRef = useRef<HTMLUListElement>(null);
  // Scrolling under a still pointer fires mouse events on the entry now under it;
  // only a pointer that really moved selects. The first event only records.
  const pointer = useRef<{ x: number; y: number } | null>(null);
  // Taken before the search field takes the focus; given back when the menu goes.
  const [opener] = useState(() => document.activeElement);
  useEffect(() => () => restoreFocus(opener), [opener]);

  useEffect(() => {
    if (index < 0) return;
    // jsdom has no scrollIntoView.
    listRef.current?.querySelector(`[id="${optionId(index)}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [index]);

  const run = (entry: MenuCommand | undefined, beside: boolean) => {
    if (!entry) return;
    onClose();
    entry.run(beside);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        setSelected(Math.max(0, Math.min(index + 1, result.length - 1)));
        break;
      case "ArrowUp":
        event.preventDefault();
        setSelected(Math.max(index - 1, 0));
        break;
      case "Enter":
        if (event.nativeEvent.isComposing) return;
        event.preventDefault();
        run(result[index], event.altKey);
        break;
      case "Escape":
        event.preventDefault();
        onClose();
        break;
    }
  };

  const onPointer = (event: MouseEvent, i: number) => {
    const last = pointer.current;
    pointer.current = { x: event.clientX, y: event.clientY };
    if (last && (last.x !== event.clientX || last.y !== event.clientY)) setSelected(i);
  };

  return (
    <div
      className="command-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="command-menu" role="dialog" aria-label="Command menu">
        <input
          type="search"
          className="command-input"
          placeholder="Search documents and actions"
          aria-label="Search documents and actions"
          autoFocus
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-activedescendant={index >= 0 ? optionId(index) : undefined}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setSelected(0);
          }}
          onKeyDown={onKeyDown}
        />
        <ul className="command-list" role="listbox" id={listId} ref={listRef} aria-label="Commands">
          {result.length === 0 ? (
            <li className="command-empty" role="presentation">
              Nothing matches.
            </li>
          ) : (
            result.map((entry, i) => (
              <li role="presentation" key={entry.id}>
                {(i === 0 || result[i - 1].section !== entry.section) && (
                  <div className="section-label">{entry.section}</div>
                )}
                <button
                  type="button"
                  id={optionId(i)}
                  className={i === index ? "row active" : "row"}
                  role="option"
                  aria-selected={i === index}
                  tabIndex={-1}
                  onMouseMove={(event) => onPointer(event, i)}
                  onClick={(event) => run(entry, event.altKey)}
                >
                  <Icon name={entry.icon} />
                  <span>
                    <span className="row-title">{entry.title}</span>
                    {entry.detail && <span className="row-subtitle">{entry.detail}</span>}
                  </span>
                  {entry.shortcut && <kbd className="command-key">{entry.shortcut}</kbd>}
                </button>
              </li>
            ))
          )}
        </ul>
        <div className="command-hints" aria-hidden="true">
          <span>
            <kbd>↵</kbd> Open
          </span>
          <span>
            <kbd>{altPrefix}↵</kbd> Open beside
          </span>
          <span>
            <kbd>esc</kbd> Close
          </span>
        </div>
      </div>
    </div>
  );
}
