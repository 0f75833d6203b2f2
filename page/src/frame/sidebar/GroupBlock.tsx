// A coloured group: its head folds, renames on double-click, and its rows
// follow while it is expanded.
import { ChevronDown, ChevronRight } from "lucide-react";
import { forwardRef, useEffect, useRef, type ComponentProps, type CSSProperties, type ReactNode } from "react";
import { Icon } from "../../ground/kit";
import { colourOf, type DocumentGroup } from "./groups";

interface GroupHeadProps extends ComponentProps<"button"> {
  group: DocumentGroup;
  expanded: boolean;
  renaming: boolean;
  /** The trimmed new name, or null to keep the old one; ends renaming. */
  onRenamed(name: string | null): void;
  onToggle(): void;
  onStartRename(): void;
}

// forwardRef: the head is the trigger of the group's context menu.
export const GroupHead = forwardRef<HTMLButtonElement, GroupHeadProps>(function GroupHead(
  { group, expanded, renaming, onRenamed, onToggle, onStartRename, ...rest },
  ref,
) {
  const chevron = <Icon name={expanded ? ChevronDown : ChevronRight} size={14} />;
  const dot = <span className="group-dot" />;
  if (renaming) {
    return (
      <div className="row group-head">
        {chevron}
        {dot}
        <NameInput name={group.name} onDone={onRenamed} />
      </div>
    );
  }
  return (
    <button
      type="button"
      ref={ref}
      className="row group-head"
      aria-expanded={expanded}
      onClick={onToggle}
      onDoubleClick={onStartRename}
      {...rest}
    >
      {chevron}
      {dot}
      <span className="row-title">{group.name}</span>
      <span className="group-count">{group.paths.length}</span>
    </button>
  );
});

function NameInput({ name, onDone }: { name: string; onDone(name: string | null): void }) {
  const input = useRef<HTMLInputElement>(null);
  // Removing a focused input fires no blur in WebKit, but a browser may.
  const cancelled = useRef(false);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  return (
    <input
      ref={input}
      type="text"
      className="group-name-input"
      aria-label="Group name"
      defaultValue={name}
      onBlur={(e) => {
        if (!cancelled.current) onDone(e.currentTarget.value.trim() || null);
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          e.currentTarget.blur();
        } else if (e.key === "Escape") {
          e.preventDefault();
          cancelled.current = true;
          onDone(null);
        }
      }}
    />
  );
}

export function GroupBlock({ group, head, children }: { group: DocumentGroup; head: ReactNode; children: ReactNode }) {
  return (
    <li className="group" style={{ "--group": colourOf(group.color) } as CSSProperties}>
      {head}
      {children}
    </li>
  );
}
