import * as Menu from "@radix-ui/react-context-menu";
import { Icon, type IconSource } from "../../ground/kit";

interface MenuItemProps {
  icon?: IconSource;
  label: string;
  disabled?: boolean;
  onSelect(): void;
}

export function MenuItem({ icon, label, disabled, onSelect }: MenuItemProps) {
  return (
    <Menu.Item className="menu-item" disabled={disabled} onSelect={onSelect}>
      {icon && <Icon name={icon} />}
      {label}
    </Menu.Item>
  );
}
