// The right-click menu of a group head.
import * as Menu from "@radix-ui/react-context-menu";
import { Check, ChevronRight, Palette, Pencil } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { Icon } from "../../ground/kit";
import { groupColours } from "./groups";
import { MenuItem } from "./MenuItem";

interface GroupMenuProps {
  color: string;
  onRename(): void;
  onColour(id: string): void;
  onUngroup(): void;
  onCloseGroup(): void;
  onCloseAutoFocus(event: Event): void;
  children: ReactNode;
}

export function GroupMenu(p: GroupMenuProps) {
  return (
    <Menu.Root>
      <Menu.Trigger asChild>{p.children}</Menu.Trigger>
      <Menu.Portal>
        <Menu.Content className="menu" onCloseAutoFocus={p.onCloseAutoFocus}>
          <MenuItem icon={Pencil} label="Rename" onSelect={p.onRename} />
          <Menu.Sub>
            <Menu.SubTrigger className="menu-item">
              <Icon name={Palette} />
              Color
              <Icon name={ChevronRight} className="menu-more" />
            </Menu.SubTrigger>
            <Menu.Portal>
              <Menu.SubContent className="menu" sideOffset={4}>
                {groupColours.map((c) => (
                  <Menu.CheckboxItem
                    key={c.id}
                    className="menu-item"
                    checked={p.color === c.id}
                    onSelect={() => p.onColour(c.id)}
                  >
                    <span className="group-dot" style={{ "--group": c.colour } as CSSProperties} />
                    {c.label}
                    <Menu.ItemIndicator className="menu-more">
                      <Icon name={Check} />
                    </Menu.ItemIndicator>
                  </Menu.CheckboxItem>
                ))}
              </Menu.SubContent>
            </Menu.Portal>
          </Menu.Sub>
          <Menu.Separator className="menu-separator" />
          <MenuItem label="Ungroup" onSelect={p.onUngroup} />
          <MenuItem label="Close Group" onSelect={p.onCloseGroup} />
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
