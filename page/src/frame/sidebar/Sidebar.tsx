// The open documents of the main window: a filter, the pinned ones, the
// coloured groups and the others, each with its right-click menu.
import { Pin, Search } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { tildePath } from "../../viewers/paths";
import type { DocumentInfo } from "../../viewers/types";
import { Icon } from "../../ground/kit";
import { DocRow } from "./DocRow";
import { filterWords, nameMatches } from "./filter";
import { GroupBlock, GroupHead } from "./GroupBlock";
import { GroupMenu } from "./GroupMenu";
import { moveToGroup, removeFromGroups, setPinned, ungroup, updateGroup, type DocumentGroup } from "./groups";
import { RowMenu } from "./RowMenu";
import type { Arrange } from "./useArrangement";
import "./sidebar.css";

interface SidebarProps {
  /** The frame's sidebar toggle and command buttons. */
  top: ReactNode;
  docs: readonly DocumentInfo[];
  /** The focused pane's path. */
  current: string | null;
  /** The path of every pane, in pane order. */
  panes: readonly (string | null)[];
  changed?: ReadonlySet<string>;
  pins: readonly string[];
  groups: readonly DocumentGroup[];
  onArrange: Arrange;
  onSelect(path: string, beside: boolean): void;
  onClose(paths: string[]): void;
  onPopOut?(path: string): void;
  /** The settings menu, at the foot of the sidebar. */
  footer?: ReactNode;
}

export function Sidebar(p: SidebarProps) {
  const [filter, setFilter] = useState("");
  const [renaming, setRenaming] = useState<string | null>(null);
  // A rename chosen from a menu starts only once the menu has handed focus
  // back; started at once, the menu's focus handling would blur the input.
  const pendingRename = useRef<string | null>(null);
  const afterMenu = (event: Event) => {
    if (pendingRename.current === null) return;
    event.preventDefault();
    setRenaming(pendingRename.current);
    pendingRename.current = null;
  };

  const words = filterWords(filter);
  const filtering = words.length > 0;
  const byPath = new Map(p.docs.map((d) => [d.path, d]));
  const listed = (paths: readonly string[]) =>
    paths
      .map((path) => byPath.get(path))
      .filter((d): d is DocumentInfo => d !== undefined && nameMatches(d.name, words));
  const names = new Map<string, number>();
  for (const d of p.docs) names.set(d.name, (names.get(d.name) ?? 0) + 1);
  const split = p.panes.length === 2;
  const grouped = new Set(p.groups.flatMap((g) => g.paths));
  const pinned = listed(p.pins);
  const pinSet = new Set(p.pins);
  const others = listed(p.docs.filter((d) => !pinSet.has(d.path) && !grouped.has(d.path)).map((d) => d.path));
  const blocks = p.groups
    .map((g) => ({ group: g, docs: listed(g.paths) }))
    .filter((b) => !filtering || b.docs.length > 0);

  const row = (doc: DocumentInfo) => {
    const path = doc.path;
    const group = p.groups.find((g) => g.paths.includes(path)) ?? null;
    const paneIndex = p.panes.indexOf(path);
    const state = path === p.current ? "active" : split && paneIndex >= 0 ? "beside" : null;
    return (
      <RowMenu
        key={path}
        path={path}
        pinned={pinSet.has(path)}
        group={group}
        groups={p.groups}
        openCount={p.docs.length}
        onCloseAutoFocus={afterMenu}
        onBeside={() => p.onSelect(path, true)}
        onPopOut={p.onPopOut && (() => p.onPopOut?.(path))}
        onPin={(on) => p.onArrange((a) => setPinned(a, path, on))}
        onNewGroup={() =>
          p.onArrange((a) => {
            const moved = moveToGroup(a, path, null);
            pendingRename.current = moved.created;
            return moved.arrangement;
          })
        }
        onMove={(id) => p.onArrange((a) => moveToGroup(a, path, id).arrangement)}
        onUngroup={() => p.onArrange((a) => ({ ...a, groups: removeFromGroups(a.groups, [path]) }))}
        onClose={() => p.onClose([path])}
        onCloseOthers={() => p.onClose(p.docs.map((d) => d.path).filter((x) => x !== path))}
      >
        <DocRow
          doc={doc}
          subtitle={(names.get(doc.name) ?? 0) > 1 ? tildePath(path) : null}
          state={state}
          chip={split && paneIndex === 0 ? "L" : split && paneIndex === 1 ? "R" : null}
          changed={p.changed?.has(path) ?? false}
          onSelect={(beside) => p.onSelect(path, beside)}
          onClose={() => p.onClose([path])}
        />
      </RowMenu>
    );
  };

  const setGroups = (change: (groups: readonly DocumentGroup[]) => DocumentGroup[]) =>
    p.onArrange((a) => ({ ...a, groups: change(a.groups) }));

  return (
    <aside className="sidebar sidebar-files">
      <div className="headerbar sidebar-top" data-drag-region>
        {p.top}
      </div>
      {p.docs.length > 0 && (
        <label className="sidebar-filter">
          <Icon name={Search} size={14} />
          <input
            type="search"
            placeholder="Filter files"
            aria-label="Filter files"
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Escape") setFilter("");
            }}
          />
        </label>
      )}
      <nav>
        {pinned.length > 0 && (
          <>
            <div className="section-label">
              <Icon name={Pin} size={12} /> Pinned
            </div>
            <ul>{pinned.map(row)}</ul>
          </>
        )}
        {p.groups.length > 0 && (
          <ul className="groups">
            {blocks.map(({ group, docs }) => {
              const expanded = filtering || !group.folded;
              const id = group.id;
              return (
                <GroupBlock
                  key={id}
                  group={group}
                  head={
                    <GroupMenu
                      color={group.color}
                      onCloseAutoFocus={afterMenu}
                      onRename={() => (pendingRename.current = id)}
                      onColour={(color) => setGroups((gs) => updateGroup(gs, id, { color }))}
                      onUngroup={() => setGroups((gs) => ungroup(gs, id))}
                      onCloseGroup={() => p.onClose([...group.paths])}
                    >
                      <GroupHead
                        group={group}
                        expanded={expanded}
                        renaming={renaming === id}
                        onToggle={() =>
                          setGroups((gs) => gs.map((g) => (g.id === id ? { ...g, folded: !g.folded } : g)))
                        }
                        onStartRename={() => setRenaming(id)}
                        onRenamed={(name) => {
                          setRenaming(null);
                          if (name !== null) setGroups((gs) => updateGroup(gs, id, { name }));
                        }}
                      />
                    </GroupMenu>
                  }
                >
                  {expanded && docs.length > 0 && <ul className="group-files">{docs.map(row)}</ul>}
                </GroupBlock>
              );
            })}
          </ul>
        )}
        {others.length > 0 && (
          <>
            <div className="section-label">
              {p.pins.length > 0 || p.groups.length > 0 ? "Other files" : "Open documents"}
            </div>
            <ul>{others.map(row)}</ul>
          </>
        )}
        {filtering && pinned.length + others.length + blocks.length === 0 && (
          <p className="sidebar-empty">No open files match.</p>
        )}
      </nav>
      {p.footer}
    </aside>
  );
}
