// The right-click menu of a document row.
import * as Menu from "@radix-ui/react-context-menu";
import {
  ChevronRight,
  Columns2,
  Copy,
  FolderInput,
  FolderMinus,
  FolderPlus,
  FolderSearch,
  PictureInPicture2,
  Pin,
  PinOff,
  X,
} from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { clipboard, opener } from "../../ground/bridge";
import { revealTitle } from "../window/actions";
import { Icon } from "../../ground/kit";
import { colourOf, type DocumentGroup } from "./groups";
import { MenuItem } from "./MenuItem";

interface RowActions {
  onBeside(): void;
  onPopOut?(): void;
  onPin(on: boolean): void;
  onNewGroup(): void;
  onMove(id: string): void;
  onUngroup(): void;
  onClose(): void;
  onCloseOthers(): void;
}

interface RowMenuProps extends RowActions {
  path: string;
  pinned: boolean;
  /** The group the document is in, if any. */
  group: DocumentGroup | null;
  groups: readonly DocumentGroup[];
  /** Fewer than two open documents disable "Close Others". */
  openCount: number;
  /** Runs after the menu has given focus back, for a rename to start. */
  onCloseAutoFocus(event: Event): void;
  children: ReactNode;
}

const logged = (what: string) => (e: unknown) => console.warn(`${what}: ${String(e)}`);

export function RowMenu(p: RowMenuProps) {
  const others = p.groups.filter((g) => g.id !== p.group?.id);
  return (
    <Menu.Root>
      <Menu.Trigger asChild>{p.children}</Menu.Trigger>
      <Menu.Portal>
        <Menu.Content className="menu" onCloseAutoFocus={p.onCloseAutoFocus}>
          <MenuItem icon={Columns2} label="Open Beside" onSelect={p.onBeside} />
          {p.onPopOut && <MenuItem icon={PictureInPicture2} label="Pop Out" onSelect={p.onPopOut} />}
          <Menu.Separator className="menu-separator" />
          {p.pinned ? (
            <MenuItem icon={PinOff} label="Unpin" onSelect={() => p.onPin(false)} />
          ) : (
            <MenuItem icon={Pin} label="Pin" onSelect={() => p.onPin(true)} />
          )}
          <MenuItem icon={FolderPlus} label="Add to New Group" onSelect={p.onNewGroup} />
          {others.length > 0 && (
            <Menu.Sub>
              <Menu.SubTrigger className="menu-item">
                <Icon name={FolderInput} />
                Move to Group
                <Icon name={ChevronRight} className="menu-more" />
              </Menu.SubTrigger>
              <Menu.Portal>
                <Menu.SubContent className="menu" sideOffset={4}>
                  {others.map((g) => (
                    <Menu.Item key={g.id} className="menu-item" onSelect={() => p.onMove(g.id)}>
                      <span className="group-dot" style={{ "--group": colourOf(g.color) } as CSSProperties} />
                      {g.name}
                    </Menu.Item>
                  ))}
                </Menu.SubContent>
              </Menu.Portal>
            </Menu.Sub>
          )}
          {p.group && <MenuItem icon={FolderMinus} label="Remove from Group" onSelect={p.onUngroup} />}
          <Menu.Separator className="menu-separator" />
          <MenuItem
            icon={FolderSearch}
            label={revealTitle}
            onSelect={() => void opener.revealItemInDir(p.path).catch(logged("Reveal"))}
          />
          <MenuItem
            icon={Copy}
            label="Copy Path"
            onSelect={() => void clipboard.writeText(p.path).catch(logged("Copy path"))}
          />
          <Menu.Separator className="menu-separator" />
          <MenuItem icon={X} label="Close" onSelect={p.onClose} />
          <MenuItem label="Close Others" disabled={p.openCount < 2} onSelect={p.onCloseOthers} />
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
